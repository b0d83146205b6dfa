// The text cipher behind the ownership notice: AES with a 256-bit key (32 ASCII digits used as
// their UTF-8 bytes), ECB mode, PKCS#7 padding. The notice lives in the program only as Base64
// of its cipher bytes and is deciphered when shown, so it cannot be found or changed as plain
// text in the binary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The block cipher alone, without OpenSSL's algorithm providers: those would bring every
// algorithm OpenSSL has into the browser's download, for one AES key. OpenSSL 3 calls the
// block functions deprecated in favour of the providers' interface.
#ifndef OPENSSL_SUPPRESS_DEPRECATED
#define OPENSSL_SUPPRESS_DEPRECATED
#endif
#include <openssl/aes.h>

class SEncryption {
  public:
    // An AES-256 key schedule, for enciphering or for deciphering.
    using Cipher = std::unique_ptr<AES_KEY>;

    // Read from the ownership setting when the cipher is first used; empty until then, and
    // when the setting is missing or not 32 digits (then nothing enciphers or deciphers).
    static std::vector<std::uint8_t> keyArray;

    // The AES-256 key schedule of keyArray; `encrypt` picks the way. Null without a valid key.
    static Cipher CreatRijndael(bool encrypt);
    // The UTF-8 bytes of `text`, enciphered in ECB mode with PKCS#7 padding; the raw cipher
    // bytes, not Base64.
    static std::vector<std::uint8_t> EncryptString(const std::string& text);
    // Base64 of cipher bytes back to the text; empty (and logged) when `data` is not Base64 or
    // does not decipher under the key.
    static std::string DecryptString(const std::string& data);
};
