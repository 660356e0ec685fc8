/*
 * Hashes bytes or files with OpenSSL's MD5 and prints version entries as nested Lua tables.
 * recordOf hashes a file into a record, the caller groups records into entries, and
 * versionFileText turns those into text. Both digest functions share hexOf for the final spelling.
 */
#include "tests/support/VersionFileWriter.h"

#include <openssl/evp.h>

#include <cstdio>

namespace wren::test {

namespace {

std::string hexOf(const unsigned char* digest, unsigned int length) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3c gives "3", then "c", so a leading zero is kept.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return std::string();
    return hexOf(digest, length);
}

std::string md5HexOfFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::string();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    unsigned char buffer[16384];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) EVP_DigestUpdate(context, buffer, n);
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return hexOf(digest, length);
}

VersionRecord recordOf(const std::string& folder, const std::string& path) {
    // The mode is left out here and so takes its default, "0".
    return {path, md5HexOfFile(folder + "/" + path)};
}

std::string versionFileText(const std::vector<VersionEntry>& entries) {
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    std::string out = "{\n";
    for (const VersionEntry& entry : entries) {
        // An entry "a" with one file and one removal becomes {"a", {{"x", "d", "0"}}, {{"y"}}}, on
        // its own line.
        out += "  {" + quoted(entry.name) + ", {";
        for (size_t i = 0; i < entry.files.size(); ++i) {
            const VersionRecord& r = entry.files[i];
            out += std::string(i ? ", " : "") + "{" + quoted(r.path) + ", " + quoted(r.digest) + ", " + quoted(r.mode) + "}";
        }
        out += "}, {";
        for (size_t i = 0; i < entry.removals.size(); ++i) {
            out += std::string(i ? ", " : "") + "{" + quoted(entry.removals[i]) + "}";
        }
        // Lua allows the comma after the last entry, so no entry needs special treatment.
        out += "}},\n";
    }
    return out + "}\n";
}

}  // namespace wren::test
