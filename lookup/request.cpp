/*
 * Writes and parses the one-line protocol between a later start and the running window.
 * EncodeRequest joins, with single spaces, a version word, a kind word, a token or "-", and for a
 * lookup the escaped text, and ends the line with a line break. DecodeRequest splits the line with
 * TakeField in the same order. It refuses an unknown kind, a bad escape, a raw control byte, text
 * that is not UTF-8, or a missing field. Escaping keeps line breaks out of the text, so each
 * request fills exactly one line.
 */
#include "lookup/request.h"

#include <unicode/utf8.h>

namespace vombra {

namespace {

constexpr std::string_view kVersionWord = "VOMBRA/1";
constexpr std::string_view kActivateWord = "ACTIVATE";
constexpr std::string_view kLookUpWord = "LOOKUP";
constexpr std::string_view kReloadWord = "RELOAD";
constexpr std::string_view kNoToken = "-";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// A token may hold only visible ASCII, from 0x21 to 0x7E, so it never contains a space that would
// split the fields. Its length must be from 1 to kLongestActivationToken bytes.
bool IsTokenText(std::string_view token) {
    if (token.empty() || token.size() > kLongestActivationToken) {
        return false;
    }
    for (const unsigned char byte : token) {
        if (byte <= 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

// Every sequence must decode, so a single ill-formed byte refuses the whole text.
bool IsUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 character = 0;
        U8_NEXT(bytes, offset, length, character);
        if (character < 0) {
            return false;
        }
    }
    return true;
}

// Only '%' and control bytes are written as %XX in uppercase hex. The space and every byte from
// 0x80 up stay as they are, so UTF-8 passes through. Example: a line break (0x0A) becomes "%0A",
// and "%" becomes "%25".
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const unsigned char byte : text) {
        if (byte == '%' || IsControl(byte)) {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::optional<unsigned char> HexValue(char digit) {
    // Only uppercase digits are accepted, matching what Escaped writes, so "%0a" is a bad escape.
    const auto position = kHexDigits.find(digit);
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(position);
}

std::optional<std::string> Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // Escaped never leaves a raw control byte, so a field that holds one is refused.
        if (IsControl(byte)) {
            return std::nullopt;
        }
        if (byte != '%') {
            text += static_cast<char>(byte);
            continue;
        }
        // Two characters must follow the '%'. Example: in "ab%4" the '%' is at 2, and 2 + 2 >= 4
        // refuses the field.
        if (i + 2 >= field.size()) {
            return std::nullopt;
        }
        const auto high = HexValue(field[i + 1]);
        const auto low = HexValue(field[i + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        text += static_cast<char>((*high << 4) | *low);
        i += 2;
    }
    return text;
}

// Splits off the field up to the next space; false when there is no space.
bool TakeField(std::string_view& rest, std::string_view& field) {
    // The remaining text keeps any further spaces, so the last field, such as a lookup's text, may
    // contain spaces.
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    field = rest.substr(0, space);
    rest.remove_prefix(space + 1);
    return true;
}

std::string_view KindWord(WindowRequest::Kind kind) {
    switch (kind) {
        case WindowRequest::Kind::LookUp:
            return kLookUpWord;
        case WindowRequest::Kind::Reload:
            return kReloadWord;
        case WindowRequest::Kind::Activate:
            break;
    }
    return kActivateWord;
}

}  // namespace

std::string EncodeRequest(const WindowRequest& request) {
    std::string line(kVersionWord);
    line += ' ';
    line += KindWord(request.kind);
    line += ' ';
    // A token that cannot be carried is sent as "-", the same as no token, so the window receives
    // none.
    line +=
        IsTokenText(request.activationToken) ? std::string_view(request.activationToken) : kNoToken;
    if (request.kind == WindowRequest::Kind::LookUp) {
        line += ' ';
        line += Escaped(request.text);
    }
    line += '\n';
    return line;
}

std::optional<WindowRequest> DecodeRequest(std::string_view line) {
    // The limit counts the line break, so a line of exactly kLongestRequest bytes is accepted.
    if (line.size() > kLongestRequest || line.empty() || line.back() != '\n') {
        return std::nullopt;
    }
    std::string_view rest = line.substr(0, line.size() - 1);
    // A line break before the last byte means more than one line, and the request is refused.
    if (rest.find('\n') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view version;
    std::string_view kind;
    // A kind word without a space after it fails the second TakeField, so every kind needs at
    // least a token field.
    if (!TakeField(rest, version) || version != kVersionWord || !TakeField(rest, kind)) {
        return std::nullopt;
    }
    WindowRequest request;
    // For ACTIVATE and RELOAD the whole rest is the token, so an extra field leaves a space in it
    // and IsTokenText refuses it.
    std::string_view token = rest;
    if (kind == kLookUpWord) {
        request.kind = WindowRequest::Kind::LookUp;
        // A lookup needs a space after its token, and everything after that space is the text.
        if (!TakeField(rest, token)) {
            return std::nullopt;
        }
        std::optional<std::string> text = Unescaped(rest);
        if (!text || text->empty() || !IsUtf8(*text)) {
            return std::nullopt;
        }
        request.text = std::move(*text);
    } else if (kind == kReloadWord) {
        request.kind = WindowRequest::Kind::Reload;
    } else if (kind != kActivateWord) {
        return std::nullopt;
    }
    // "-" leaves activationToken empty. An empty token field, as in "ACTIVATE " followed directly
    // by the line break, fails IsTokenText and refuses the line.
    if (token != kNoToken) {
        if (!IsTokenText(token)) {
            return std::nullopt;
        }
        request.activationToken = token;
    }
    return request;
}

}  // namespace vombra
