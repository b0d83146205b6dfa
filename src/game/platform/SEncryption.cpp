/*
 * Enciphers text to raw AES bytes and turns Base64 of such bytes back into text. Both ways first
 * get a key schedule from CreatRijndael, which fills the shared keyArray from the setting file
 * while it is empty. They then run the blocks in place, with padding added before enciphering and
 * checked after deciphering. Failures give an empty result, and what EncryptString returns needs
 * Base64 encoding before DecryptString can take it.
 */
#include "game/platform/SEncryption.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/Engine.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"

namespace {
constexpr size_t kKeyDigits = 32;

// The key is a setting, <assets>/settings/ownership.json {"key": "<32 digits>"}, never a
// constant of the program; without a valid one nothing deciphers.
std::vector<std::uint8_t> ReadKeySetting() {
    std::filesystem::path assets = engine::Engine::HasCurrent()
                                       ? engine::Engine::Current().options().assetsDir
                                       : std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS);
    std::filesystem::path file = assets / "settings" / "ownership.json";
    std::ifstream in(file);
    // Parsing without exceptions turns a missing or broken file into a value that is not an
    // object, so these cases end as empty digits and fail the length test below.
    engine::Json setting = engine::Json::parse(in, nullptr, false);
    const engine::Json* key =
        setting.is_object() && setting.contains("key") ? &setting["key"] : nullptr;
    std::string digits = key && key->is_string() ? key->get<std::string>() : std::string();
    // std::all_of, not the ranges form: the web toolchain's libc++ 14 lacks ranges algorithms.
    if (digits.size() != kKeyDigits ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        engine::Log::Error("Ownership notice key setting invalid: " + file.string());
        return {};
    }
    // Each digit is used as its character code, so '7' becomes the byte 55, and 32 of them make
    // the 256 bits.
    return {digits.begin(), digits.end()};
}

constexpr size_t kBlock = AES_BLOCK_SIZE;

// ECB: every block on its own.
void RunBlocks(const AES_KEY& key, bool encrypt, std::vector<std::uint8_t>& bytes) {
    // The size must be a multiple of 16, or the last block would run past the end; both callers
    // see to that first.
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        AES_ecb_encrypt(bytes.data() + at, bytes.data() + at, &key,
                        encrypt ? AES_ENCRYPT : AES_DECRYPT);
    }
}
}  // namespace

std::vector<std::uint8_t> SEncryption::keyArray;

SEncryption::Cipher SEncryption::CreatRijndael(bool encrypt) {
    // A good key is kept from then on; after a failed read the array stays empty and the next call
    // reads the file again.
    if (keyArray.empty()) {
        keyArray = ReadKeySetting();
    }
    if (keyArray.size() != kKeyDigits) {
        return nullptr;
    }
    auto key = std::make_unique<AES_KEY>();
    const int bits = static_cast<int>(8 * keyArray.size());
    const int made = encrypt ? AES_set_encrypt_key(keyArray.data(), bits, key.get())
                             : AES_set_decrypt_key(keyArray.data(), bits, key.get());
    return made == 0 ? std::move(key) : nullptr;
}

std::vector<std::uint8_t> SEncryption::EncryptString(const std::string& text) {
    Cipher key = CreatRijndael(true);
    if (!key) {
        return {};
    }
    // PKCS#7: 1 to 16 bytes, each holding their count, so the last block always says.
    const size_t padding = kBlock - text.size() % kBlock;
    // A text of 5 bytes gets 11 bytes of padding, and one of 16 gets 16 more, 32 in all.
    std::vector<std::uint8_t> out(text.begin(), text.end());
    out.insert(out.end(), padding, static_cast<std::uint8_t>(padding));
    RunBlocks(*key, true, out);
    return out;
}

std::string SEncryption::DecryptString(const std::string& data) {
    std::vector<std::uint8_t> bytes(data.size() / 4 * 3 + 3);
    int decoded =
        data.empty() || data.size() % 4 != 0
            ? -1
            : EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(data.data()),
                              static_cast<int>(data.size()));
    if (decoded < 0) {
        engine::Log::Error("Cipher text is not valid Base64");
        return {};
    }
    // EVP_DecodeBlock counts the '=' padding as output bytes.
    size_t padding = data.ends_with("==") ? 2 : data.ends_with('=') ? 1 : 0;
    // For example, 24 characters ending in "==" decode to a count of 18; less 2 that is 16, one
    // whole block.
    bytes.resize(static_cast<size_t>(decoded) - padding);

    Cipher key = CreatRijndael(false);
    if (key && !bytes.empty() && bytes.size() % kBlock == 0) {
        RunBlocks(*key, false, bytes);
        // PKCS#7's last byte counts the padding, and every padding byte says the same.
        const std::uint8_t fill = bytes.back();
        const auto text = bytes.end() - fill;
        // In a single block with fill 11 the text is the first 5 bytes. Sixteen bytes of 16 give
        // an empty text, which is a true result and is not logged.
        if (fill >= 1 && fill <= kBlock &&
            std::all_of(text, bytes.end(), [fill](std::uint8_t b) { return b == fill; })) {
            return std::string(bytes.begin(), text);
        }
    }
    engine::Log::Error("Cipher text cannot be deciphered");
    return {};
}
