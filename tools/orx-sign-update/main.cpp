// orx-sign-update PRIVATE_KEY.pem FILE VERSION
//
// Writes FILE.sig for publishing FILE on the update site beside it, under FILE's own name: the
// lines "ORX3-UPDATE", "name <FILE's name>", "version <VERSION>", "sha256 <hex of FILE's bytes>"
// and "signature <base64 Ed25519 signature of those four lines>". A workstation starts the file
// only under that name, with those bytes, and when VERSION is not older than its own. It
// verifies with the publisher's public key compiled into the program (BuiltInPublisherKey in
// src/update/updatesignature.cpp): the base64 line that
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

std::string hex(const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

std::string sha256Hex(const std::vector<unsigned char> &content)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    return hex(digest, length);
}

std::string base64(const std::vector<unsigned char> &bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&text[0]), bytes.data(),
                                       int(bytes.size()));
    text.resize(size_t(length));
    return text;
}

// A version is numbers separated by dots.
bool isVersion(const std::string &version)
{
    if (version.empty() || version.front() == '.' || version.back() == '.'
        || version.find("..") != std::string::npos)
        return false;
    return version.find_first_not_of("0123456789.") == std::string::npos;
}

std::string fileNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    if (argc != 4) {
        std::cerr << "usage: orx-sign-update PRIVATE_KEY.pem FILE VERSION   (writes FILE.sig)\n";
        return 2;
    }
    const std::string keyPath = argv[1];
    const std::string filePath = argv[2];
    const std::string version = argv[3];
    const std::string signaturePath = filePath + ".sig";
    if (!isVersion(version))
        return fail("the version " + version + " is not numbers separated by dots");

    const auto key = readPrivateKey(keyPath);
    if (!key)
        return fail("cannot read the private key " + keyPath);
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return fail(keyPath + " is not an Ed25519 key");
    std::vector<unsigned char> content;
    if (!readFile(filePath, &content))
        return fail("cannot read " + filePath);
    const std::string digest = sha256Hex(content);
    if (digest.empty())
        return fail("hashing failed");
    const std::string manifest = "ORX3-UPDATE\nname " + fileNameOf(filePath) + "\nversion "
        + version + "\nsha256 " + digest + "\n";
    std::vector<unsigned char> signature;
    if (!sign(key.get(), std::vector<unsigned char>(manifest.cbegin(), manifest.cend()),
              &signature))
        return fail("signing failed");
    const std::string signatureFile = manifest + "signature " + base64(signature) + "\n";

    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out.write(signatureFile.data(), std::streamsize(signatureFile.size()));
    out.close();
    if (!out)
        return fail("cannot write " + signaturePath);
    std::cout << signaturePath << '\n';
    return 0;
}
