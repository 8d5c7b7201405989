// Texts: translation between the system code page and UTF-8 (whole characters only),
// composing and splitting "server::file" paths, and abbreviating distinguished names.
#include <cstring>
#include <string>

#include "callerpointer.h"
#include "constants.h"
#include "exportcall.h"
#include "netpath.h"
#include "runtime.h"
#include "textcopy.h"

namespace tamby {

namespace {

// Bytes of the UTF-8 sequence that starts with lead; 0 for a byte that starts none.
size_t Utf8SequenceLength(BYTE lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// True when the text is read by the system code page's lead bytes: the system side
// of a translation to the client in a double-byte or single-byte code page. Under
// code page 65001 both sides are UTF-8.
bool ByLeadBytes(WORD mode)
{
    static const bool ansiIsUtf8 = GetACP() == CP_UTF8;
    return mode == TAMBY_TRANSLATE_TO_CLIENT && !ansiIsUtf8;
}

// The length of the character at in[i] (within end bytes); 0 when the text ends in
// the middle of it. *valid is false for a byte that starts no character.
size_t CharacterLength(WORD mode, const BYTE* in, size_t i, size_t end, bool* valid)
{
    *valid = true;
    if (ByLeadBytes(mode)) {
        if (!IsDBCSLeadByteEx(CP_ACP, in[i]))
            return 1;
        return i + 1 < end ? 2 : 0;
    }
    size_t length = Utf8SequenceLength(in[i]);
    if (length == 0) {
        *valid = false;
        return 1;
    }
    if (i + length > end)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((in[i + k] & 0xC0) != 0x80) {
            *valid = false;
            return 1;
        }
    }
    return length;
}

// One character converted; returns its bytes in out (at most 8), 0 when it cannot be.
int ConvertCharacter(WORD mode, const BYTE* in, size_t length, bool valid, char* out)
{
    if (!valid) {
        out[0] = '?';
        return 1;
    }
    UINT from = mode == TAMBY_TRANSLATE_TO_CLIENT ? CP_ACP : CP_UTF8;
    UINT to = mode == TAMBY_TRANSLATE_TO_CLIENT ? CP_UTF8 : CP_ACP;
    wchar_t wide[2];
    int units = MultiByteToWideChar(from, 0, reinterpret_cast<const char*>(in), static_cast<int>(length), wide, 2);
    if (units <= 0)
        return 0;
    return WideCharToMultiByte(to, 0, wide, units, out, 8, nullptr, nullptr);
}

// Converted characters, kept once seen: within a process a character always converts
// to the same bytes (the code page is fixed), and going through UTF-16 for each
// character is most of the work of a translation. Every export holds the library's
// lock, so the cache needs none of its own.
struct ConvertedCharacter {
    BYTE count;  // 0: not converted yet
    char bytes[3];
};

struct CharacterCache {
    ConvertedCharacter toClient[0x10000];    // by the ANSI character's bytes: one, or lead and trail
    ConvertedCharacter fromClient[0x10000];  // by the code point of a 2- or 3-byte UTF-8 sequence
                                             // (either way when the system code page is UTF-8)
};

CharacterCache characterCache;

// The cache entry of a valid character of length bytes; null for characters that are
// not kept: 4-byte sequences, overlong 3-byte forms and surrogates.
ConvertedCharacter* CacheEntry(WORD mode, const BYTE* in, size_t length)
{
    if (ByLeadBytes(mode))
        return &characterCache.toClient[length == 1 ? in[0] : (in[0] << 8) | in[1]];  // leads are >= 0x81
    if (length == 2)
        return &characterCache.fromClient[((in[0] & 0x1F) << 6) | (in[1] & 0x3F)];
    if (length != 3)
        return nullptr;
    DWORD codePoint = ((in[0] & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
    if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return nullptr;
    return &characterCache.fromClient[codePoint];
}

// One character converted into out (at least 8 bytes): its bytes, or "?" when it has
// no conversion; gives their count.
int TranslateCharacter(WORD mode, const BYTE* in, size_t length, bool valid, char* out)
{
    ConvertedCharacter* cached = valid ? CacheEntry(mode, in, length) : nullptr;
    if (cached && cached->count) {
        memcpy(out, cached->bytes, cached->count);
        return cached->count;
    }
    int count = ConvertCharacter(mode, in, length, valid, out);
    if (count <= 0) {
        out[0] = '?';
        count = 1;
    }
    if (cached && static_cast<size_t>(count) <= sizeof cached->bytes) {
        cached->count = static_cast<BYTE>(count);
        memcpy(cached->bytes, out, count);
    }
    return count;
}

// A caller's NUL-terminated text of at most limit bytes; false when longer or when
// its readable memory ends before its NUL.
bool BoundedLength(const char* text, size_t limit, size_t* length)
{
    return CallerText(text, limit + 1, length) && *length <= limit;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

}  // namespace tamby

using namespace tamby;

WORD WINAPI OSTranslate(WORD mode, const char* in, WORD length, char* out, WORD size)
{
    return Export<WORD>(0, [&]() -> WORD {
        if (!in || !out || (mode != TAMBY_TRANSLATE_TO_CLIENT && mode != TAMBY_TRANSLATE_FROM_CLIENT))
            return 0;
        size_t end = 0;
        if (!CallerText(in, length, &end) || !CallerWrites(out, size))
            return 0;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(in);
        size_t written = 0;
        for (size_t i = 0; i < end;) {
            if (bytes[i] < 0x80) {
                if (written + 1 > size)
                    break;
                out[written++] = static_cast<char>(bytes[i++]);
                continue;
            }
            bool valid = true;
            size_t charLength = CharacterLength(mode, bytes, i, end, &valid);
            if (charLength == 0)
                break;  // the input ends inside this character
            char converted[8];
            int count = TranslateCharacter(mode, bytes + i, charLength, valid, converted);
            if (written + count > size)
                break;
            memcpy(out + written, converted, count);
            written += count;
            i += charLength;
        }
        return static_cast<WORD>(written);
    });
}

STATUS WINAPI OSPathNetConstruct(const char* port, const char* server, const char* file, char* out)
{
    return Export([&]() -> STATUS {
        if (port || !file || !out || !CallerWrites(out, TAMBY_MAXPATH))
            return TAMBY_ERR_BAD_PARAM;
        size_t serverLength = 0, fileLength = 0;
        if ((server && !BoundedLength(server, TAMBY_MAXPATH, &serverLength)) ||
            !BoundedLength(file, TAMBY_MAXPATH, &fileLength)) {
            out[0] = 0;
            return TAMBY_ERR_PATH_TOO_LONG;
        }
        std::string path(file, fileLength);
        if (serverLength > 0)
            path = std::string(server, serverLength) + TAMBY_NET_SEPARATOR + path;
        return CopyTerminated(path, out, TAMBY_MAXPATH) ? TAMBY_OK : TAMBY_ERR_PATH_TOO_LONG;
    });
}

STATUS WINAPI OSPathNetParse(const char* path, char* port, char* server, char* file)
{
    return Export([&]() -> STATUS {
        if (!path || port || (server && !CallerWrites(server, TAMBY_MAXPATH)) ||
            (file && !CallerWrites(file, TAMBY_MAXPATH)))
            return TAMBY_ERR_BAD_PARAM;
        size_t length = 0;
        bool fits = BoundedLength(path, kMaxTextScan, &length);
        std::string text(path, length);
        std::string serverPart, filePart;
        SplitNetworkPath(text, &serverPart, &filePart);
        if (!fits || serverPart.size() >= TAMBY_MAXPATH || filePart.size() >= TAMBY_MAXPATH) {
            if (server)
                server[0] = 0;
            if (file)
                file[0] = 0;
            return TAMBY_ERR_PATH_TOO_LONG;
        }
        if (server)
            CopyTerminated(serverPart, server, TAMBY_MAXPATH);
        if (file)
            CopyTerminated(filePart, file, TAMBY_MAXPATH);
        return TAMBY_OK;
    });
}

STATUS WINAPI DNAbbreviate(DWORD flags, const char* templateName, const char* name, char* out, WORD size, WORD* length)
{
    return Export([&]() -> STATUS {
        if (!name || !out || !CallerWrites(out, size) || (length && !CallerWritesOut(length)))
            return TAMBY_ERR_BAD_PARAM;
        if (flags != 0 || templateName) {
            if (size > 0)
                out[0] = 0;
            return TAMBY_ERR_NOT_SUPPORTED;
        }
        size_t nameLength = 0;
        if (!BoundedLength(name, kMaxTextScan, &nameLength))
            return TAMBY_ERR_BAD_PARAM;
        // Each "/"-separated part loses a leading attribute marker such as "CN=". '/' and
        // '=' are below every double-byte trail byte and never within a UTF-8 sequence,
        // so a part always starts a character.
        std::string abbreviated;
        size_t start = 0;
        while (start <= nameLength) {
            size_t end = start;
            while (end < nameLength && name[end] != '/')
                ++end;
            size_t letters = start;
            while (letters < end && IsAsciiLetter(name[letters]))
                ++letters;
            size_t from = (letters > start && letters < end && name[letters] == '=') ? letters + 1 : start;
            abbreviated.append(name + from, end - from);
            if (end < nameLength)
                abbreviated += '/';
            start = end + 1;
        }
        if (!CopyTerminated(abbreviated, out, size))
            return TAMBY_ERR_BUFFER_TOO_SMALL;
        if (length)
            *length = static_cast<WORD>(abbreviated.size());
        return TAMBY_OK;
    });
}
