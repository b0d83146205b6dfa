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
    return {digits.begin(), digits.end()};
}

bool Run(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, size_t size, std::vector<std::uint8_t>& out) {
    // PKCS#7 adds at most one block.
    out.resize(size + EVP_MAX_BLOCK_LENGTH);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx, out.data(), &written, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(ctx, out.data() + written, &last) != 1) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(written + last));
    return true;
}
}  // namespace

std::vector<std::uint8_t> SEncryption::keyArray;

SEncryption::Cipher SEncryption::CreatRijndael(bool encrypt) {
    if (keyArray.empty()) {
        keyArray = ReadKeySetting();
    }
    if (keyArray.size() != kKeyDigits) {
        return nullptr;
    }
    Cipher ctx(EVP_CIPHER_CTX_new());
    if (ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyArray.data(), nullptr,
                                 encrypt ? 1 : 0) != 1) {
        ctx.reset();
    }
    return ctx;
}

std::vector<std::uint8_t> SEncryption::EncryptString(const std::string& text) {
    std::vector<std::uint8_t> out;
    Cipher ctx = CreatRijndael(true);
    if (ctx) {
        Run(ctx.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
    }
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
    bytes.resize(static_cast<size_t>(decoded) - padding);

    std::vector<std::uint8_t> plain;
    Cipher ctx = CreatRijndael(false);
    if (!ctx || !Run(ctx.get(), bytes.data(), bytes.size(), plain)) {
        engine::Log::Error("Cipher text cannot be deciphered");
        return {};
    }
    return std::string(plain.begin(), plain.end());
}
