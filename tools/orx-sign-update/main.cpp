// orx-sign-update PRIVATE_KEY.pem FILE
//
// Writes FILE.sig, the Ed25519 signature of FILE's bytes, for publishing FILE on the update site
// beside it. The workstations verify it with the publisher's public key, setting UPDATE/PUBKEY
// of ORX3PadDesk.ini: the base64 line that
//     openssl pkey -in PRIVATE_KEY.pem -pubout
// prints between its BEGIN and END lines. Make a key pair with
//     openssl genpkey -algorithm ed25519 -out PRIVATE_KEY.pem
// and keep the private key away from the sources and the update site.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileClose
{
    void operator()(FILE *file) const { std::fclose(file); }
};
struct PKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

int fail(const std::string &text)
{
    std::cerr << "orx-sign-update: " << text << '\n';
    ERR_print_errors_fp(stderr);
    return 1;
}

std::unique_ptr<EVP_PKEY, PKeyFree> readPrivateKey(const std::string &path)
{
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, PKeyFree>(
        PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

bool readFile(const std::string &path, std::vector<unsigned char> *content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool sign(EVP_PKEY *key, const std::vector<unsigned char> &content,
          std::vector<unsigned char> *signature)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, content.data(), content.size()) != 1)
        return false;
    signature->resize(length);
    if (EVP_DigestSign(ctx.get(), signature->data(), &length, content.data(), content.size()) != 1)
        return false;
    signature->resize(length);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "usage: orx-sign-update PRIVATE_KEY.pem FILE   (writes FILE.sig)\n";
        return 2;
    }
    const std::string keyPath = argv[1];
    const std::string filePath = argv[2];
    const std::string signaturePath = filePath + ".sig";

    const auto key = readPrivateKey(keyPath);
    if (!key)
        return fail("cannot read the private key " + keyPath);
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return fail(keyPath + " is not an Ed25519 key");
    std::vector<unsigned char> content;
    if (!readFile(filePath, &content))
        return fail("cannot read " + filePath);
    std::vector<unsigned char> signature;
    if (!sign(key.get(), content, &signature))
        return fail("signing failed");

    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(signature.data()), std::streamsize(signature.size()));
    out.close();
    if (!out)
        return fail("cannot write " + signaturePath);
    std::cout << signaturePath << '\n';
    return 0;
}
