// A Tiled layer's data decoded into gids.
#include "tiledRead.h"

#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <cctype>
#include <charconv>
#include <cstring>

namespace tiledRead {

namespace {

//------------------------------------------------------------------------------
// Layer data: CSV, or base64 of little-endian gids, plain or compressed.
// Compressed data is inflated into a buffer of exactly the layer's size, so a
// stream that would inflate further is refused without being inflated.
//------------------------------------------------------------------------------

bool readCsv(const char* at, const char* end, size_t count, uint32_t* gids, std::string* why)
{
    // n is both the number of cells stored so far and the index of the next one, and the error
    // lines give it as the place of the trouble.
    size_t n = 0;
    for (;;) {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
        // Blank text leaves here with no cells and is judged by the count below. After a comma the
        // end is not accepted: "1,2," for a layer of two cells stores both, then fails for want of
        // a third number.
        if (at == end && n == 0)
            break;
        uint32_t gid = 0;
        // For an unsigned type from_chars takes no sign, and a number above 4294967295 is an
        // error, so neither "-1" nor an overflow wraps round into some other gid. The high bits
        // Tiled uses for flips still fit.
        auto [next, e] = std::from_chars(at, end, gid);
        if (e != std::errc()) {
            *why = "the CSV data holds something other than a tile number after " + std::to_string(n) + " cells";
            return false;
        }
        // Tested before the store, so gids is never written past its count entries.
        if (n == count) {
            *why = "the CSV data holds more than the layer's " + std::to_string(count) + " cells";
            return false;
        }
        gids[n++] = gid;
        at = next;
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
        if (at == end)
            break;
        if (*at++ != ',') {
            *why = "the CSV data holds something other than a comma after " + std::to_string(n) + " cells";
            return false;
        }
    }
    // Too many cells were refused inside the loop, so what is caught here is a layer with too few.
    if (n != count) {
        *why = "the CSV data holds " + std::to_string(n) + " cells, not the layer's " + std::to_string(count);
        return false;
    }
    return true;
}

// The text goes through OpenSSL's streaming decoder in two updates, the data first and then
// whatever padding has to be put back. This works because the decoder keeps an unfinished group of
// four between calls.
bool decodeBase64(const std::string& text, std::string* bytes, std::string* why)
{
    // OpenSSL's decoder stops quietly at a '-'; only the alphabet, padding and
    // white space may stand in the data.
    size_t symbols = 0;
    int padded = 0;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=' && !std::isspace(c)) {
            *why = "the base64 data holds a character outside base64";
            return false;
        }
        // White space does not count towards the groups of four. Six symbols lack "==" and seven
        // lack "="; five cannot be completed, so they get no padding and fail in EVP_DecodeFinal.
        symbols += !std::isspace(c);
        padded |= c == '=';
    }
    // Some writers leave out the closing '=' padding; it is put back.
    const char* padding = padded || symbols % 4 == 0 ? "" : symbols % 4 == 2 ? "==" : symbols % 4 == 3 ? "=" : "";
    // Three bytes for every four characters, and 6 more for a last partial group with its padding:
    // 6 characters get 9 bytes, of which 4 end up used.
    bytes->assign(text.size() / 4 * 3 + 6, '\0');
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int part = 0, tail = 0, last = 0;
    // Each step writes where the one before it ended. An update returns 0 once it has met the
    // padding, which is no failure, so only a negative result counts as one; the final call must
    // return 1.
    int ok = EVP_DecodeUpdate(ctx, (unsigned char*)&(*bytes)[0], &part, (const unsigned char*)text.data(),
                              (int)text.size()) >= 0 &&
             EVP_DecodeUpdate(ctx, (unsigned char*)&(*bytes)[part], &tail, (const unsigned char*)padding,
                              (int)std::strlen(padding)) >= 0 &&
             EVP_DecodeFinal(ctx, (unsigned char*)&(*bytes)[part + tail], &last) == 1;
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) {
        *why = "the base64 data is not valid base64";
        return false;
    }
    bytes->resize(part + tail + last);
    return true;
}

// zlib or gzip data that inflates to exactly out's size. A gzip stream may
// be several members one after the other, as concatenated files are.
bool inflateExactly(const std::string& packed, int gzip, std::string* out, std::string* why)
{
    // out arrives already sized to the layer, and that size is the limit. After a false return it
    // may be partly filled.
    z_stream z = {};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper; without it a zlib wrapper is
    // expected, so data stored under the other name is refused.
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        *why = "zlib could not start";
        return false;
    }
    z.next_in = (Bytef*)packed.data();
    z.avail_in = (uInt)packed.size();
    z.next_out = (Bytef*)&(*out)[0];
    z.avail_out = (uInt)out->size();
    // Once the layer is full, one byte more tells a stream that ends there
    // from a longer one.
    unsigned char extra;
    int full = 0, more = 0, result;
    for (;;) {
        result = inflate(&z, Z_FINISH);
        // Here avail_out speaks of the extra byte, so 0 means the stream had at least one byte too
        // many.
        if (full && z.avail_out == 0) {
            more = 1;
            break;
        }
        // The layer is full but the end of the stream has not been reported, perhaps because only
        // its trailer is unread. A stream of the right length now ends without touching the extra
        // byte.
        if (!full && z.avail_out == 0 && (result == Z_BUF_ERROR || result == Z_OK)) {
            full = 1;
            z.next_out = &extra;
            z.avail_out = 1;
            continue;
        }
        // inflateReset leaves the input and output positions alone, so the next member's bytes
        // follow the last one's. Other bytes after the end stay in avail_in and are refused below.
        if (result == Z_STREAM_END && gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
            inflateReset(&z);
            continue;
        }
        break;
    }
    // Once full is set, avail_out belongs to the extra byte, and subtracting it would make a layer
    // of the right length look one byte short.
    size_t produced = full ? out->size() : out->size() - z.avail_out;
    size_t leftover = z.avail_in;
    inflateEnd(&z);
    const char* format = gzip ? "gzip" : "zlib";
    // Judged first, because a stream exactly one byte too long can also end with Z_STREAM_END and
    // no input left, and would otherwise pass as complete.
    if (more)
        *why = std::string("the ") + format + " data inflates to more than the layer's " +
               std::to_string(out->size()) + " bytes";
    else if (result == Z_STREAM_END && produced == out->size() && leftover == 0)
        return true;
    else if (result == Z_STREAM_END && produced < out->size() && leftover == 0)
        *why = std::string("the ") + format + " data inflates to " + std::to_string(produced) +
               " bytes, fewer than the layer's " + std::to_string(out->size());
    else if (result == Z_STREAM_END)
        *why = std::string("the ") + format + " data has bytes after its end";
    else
        *why = std::string("the ") + format + " data is damaged or cut short";
    return false;
}

// As with inflateExactly, out is sized beforehand and must be filled exactly. Frames that follow
// one another are decoded as one run, since the loop goes on while input is left.
bool zstdExactly(const std::string& packed, std::string* out, std::string* why)
{
    ZSTD_DCtx* z = ZSTD_createDCtx();
    // The layer's 4,000,000 bytes fit a 4 MiB window; a frame that asks for a
    // larger one is refused instead of being given the memory.
    ZSTD_DCtx_setParameter(z, ZSTD_d_windowLogMax, 22);
    ZSTD_inBuffer in = {packed.data(), packed.size(), 0};
    ZSTD_outBuffer o = {&(*out)[0], out->size(), 0};
    unsigned char extra;
    int more = 0;
    size_t result;
    for (;;) {
        // Once the layer is full, one byte more tells a stream that ends
        // there from a longer one.
        ZSTD_outBuffer one = {&extra, 1, 0};
        ZSTD_outBuffer* target = o.pos < o.size ? &o : &one;
        size_t inBefore = in.pos, outBefore = target->pos;
        result = ZSTD_decompressStream(z, target, &in);
        if (ZSTD_isError(result))
            break;
        if (one.pos) {
            more = 1;
            break;
        }
        // A finished frame with all input used is the normal end. A call that moves neither
        // position will get no further, as when the input is cut short; without this test the loop
        // would not end.
        if ((result == 0 && in.pos == in.size) || (in.pos == inBefore && target->pos == outBefore))
            break;
    }
    ZSTD_freeDCtx(z);
    if (ZSTD_isError(result) && ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge)
        *why = "the zstd data would need a window larger than the layer's " + std::to_string(out->size()) +
               " bytes";
    else if (ZSTD_isError(result))
        *why = std::string("the zstd data is damaged: ") + ZSTD_getErrorName(result);
    else if (more)
        *why = "the zstd data decompresses to more than the layer's " + std::to_string(out->size()) + " bytes";
    else if (result != 0)
        *why = "the zstd data is cut short";
    else if (o.pos < o.size)
        *why = "the zstd data decompresses to " + std::to_string(o.pos) + " bytes, fewer than the layer's " +
               std::to_string(out->size());
    else
        return true;
    return false;
}

bool readBase64(const std::string& text, const std::string& compression, size_t count,
                uint32_t* gids, std::string* why)
{
    std::string bytes;
    if (!decodeBase64(text, &bytes, why))
        return false;
    // This size is what the decompressors must fill: four bytes a gid, so 4,000,000 for 1000 x
    // 1000 cells.
    std::string cells(count * 4, '\0');
    if (compression.empty()) {
        // Without compression no decompressor has checked the length, so it is compared here.
        if (bytes.size() != cells.size()) {
            *why = "the base64 data holds " + std::to_string(bytes.size()) + " bytes, not the layer's " +
                   std::to_string(cells.size());
            return false;
        }
        cells.swap(bytes);
    } else if (compression == "zlib" || compression == "gzip") {
        if (!inflateExactly(bytes, compression == "gzip", &cells, why))
            return false;
    } else if (compression == "zstd") {
        if (!zstdExactly(bytes, &cells, why))
            return false;
    } else {
        *why = "the layer's compression \"" + compression + "\" is not zlib, gzip or zstd";
        return false;
    }
    const unsigned char* b = (const unsigned char*)cells.data();
    // The low byte comes first: 1, 1, 0, 0 is gid 257. The top byte is cast before its shift
    // because a flip flag in it would not fit an int.
    for (size_t i = 0; i < count; ++i, b += 4)
        gids[i] = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
}

}   // namespace

// gids must have room for count entries, and may hold part of a CSV layer when false is returned.
// The compression is looked at for base64 only.
bool readEncoded(const std::string& encoding, const std::string& compression, const std::string& text,
                 size_t count, uint32_t* gids, std::string* why)
{
    if (encoding == "csv")
        return readCsv(text.data(), text.data() + text.size(), count, gids, why);
    if (encoding == "base64")
        return readBase64(text, compression, count, gids, why);
    *why = "the layer's encoding \"" + encoding + "\" is not csv or base64";
    return false;
}

}   // namespace tiledRead
