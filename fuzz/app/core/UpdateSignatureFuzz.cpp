#include "ScratchFolder.h"
#include "app/core/CUpdater.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The key comes from the profile and the signature and file from the update
// site. The first byte is the length of the key text, the second that of the
// signature; then come the key text, the signature and the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t keyLength = data[0], signatureLength = data[1];
    if (size < 2 + keyLength + signatureLength)
        return 0;
    const std::string hex(reinterpret_cast<const char*>(data + 2), keyLength);
    const std::span<const std::uint8_t> signature(data + 2 + keyLength, signatureLength);
    const std::uint8_t* file = data + 2 + keyLength + signatureLength;
    const std::size_t fileSize = size - 2 - keyLength - signatureLength;

    std::array<std::uint8_t, 32> key;
    key.fill(0xA5);
    const auto untouched = key;
    if (ParseUpdateKey(hex, key)) {
        // Only 64 hex digits make a key, and they are its bytes.
        static const char digits[] = "0123456789abcdef";
        std::string back;
        for (std::uint8_t b : key) {
            back += digits[b >> 4];
            back += digits[b & 15];
        }
        std::string lower = hex;
        for (char& c : lower)
            if (c >= 'A' && c <= 'F')
                c = static_cast<char>(c - 'A' + 'a');
        if (back != lower)
            __builtin_trap();
    } else if (key != untouched) {
        __builtin_trap();
    }

    const std::string path = fuzz::WriteScratch("update.bin", file, fileSize);
    if (path.empty())
        return 0;
    (void)VerifyUpdateSignature(path, signature, key);

    // A signature made with the site's key passes; any other byte fails it.
    static const auto pair = [] {
        if (sodium_init() < 0)
            std::abort();
        std::array<std::uint8_t, 32> publicKey;
        std::array<std::uint8_t, 64> secretKey;
        std::array<std::uint8_t, 32> seed;
        seed.fill(7);
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
        return std::make_pair(publicKey, secretKey);
    }();
    std::array<std::uint8_t, crypto_sign_BYTES> good;
    crypto_sign_detached(good.data(), nullptr, file, fileSize, pair.second.data());
    if (!VerifyUpdateSignature(path, good, pair.first))
        __builtin_trap();
    if (signatureLength == good.size() && signature.size() == good.size() &&
        !std::equal(good.begin(), good.end(), signature.begin()) &&
        VerifyUpdateSignature(path, signature, pair.first))
        __builtin_trap();
    return 0;
}
