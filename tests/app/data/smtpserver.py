#!/usr/bin/python3
"""A local SMTP server for the mail dialog's tests.

Usage: smtpserver.py PORT OUTDIR USER PASSWORD [--refuse-auth] [--refuse-data] [--host ADDRESS]
Each accepted message is written to OUTDIR/mail-N.json with its recipients, subject, text
part and attachment; each login tried is a line of OUTDIR/auth.txt, the login and whether the
password given was PASSWORD ("password") or not ("other"). Listens on ADDRESS (127.0.0.1).
Prints READY once it listens; stops when stdin closes.
"""
import base64
import email
import email.policy
import json
import os
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    port, outdir, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    refuse_auth = "--refuse-auth" in sys.argv
    refuse_data = "--refuse-data" in sys.argv
    host = sys.argv[sys.argv.index("--host") + 1] if "--host" in sys.argv else "127.0.0.1"
    count = [0]

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False)
        given = auth_data.password.decode() == password
        with open(os.path.join(outdir, "auth.txt"), "a") as f:
            f.write("%s %s\n" % (auth_data.login.decode(), "password" if given else "other"))
        ok = not refuse_auth and auth_data.login.decode() == user and given
        return AuthResult(success=ok)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            if refuse_data:
                return "554 Transaction failed"
            msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
            record = {"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                      "subject": str(msg["subject"]), "to": str(msg["to"]),
                      "text": None, "attachment": None, "attachment_type": None,
                      "attachment_name": None}
            for part in msg.walk():
                if part.get_content_maintype() == "multipart":
                    continue
                if part.get_content_disposition() == "attachment":
                    record["attachment"] = base64.b64encode(part.get_payload(decode=True)).decode()
                    record["attachment_type"] = part.get_content_type()
                    record["attachment_name"] = part.get_filename()
                else:
                    record["text"] = part.get_content()
            count[0] += 1
            with open(os.path.join(outdir, "mail-%d.json" % count[0]), "w") as f:
                json.dump(record, f)
            return "250 OK"

    controller = Controller(Handler(), hostname=host, port=port,
                            authenticator=authenticator, auth_require_tls=False)
    controller.start()
    print("READY", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
