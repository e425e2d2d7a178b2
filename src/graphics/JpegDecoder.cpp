// JPEG loader: libjpeg fed from a framework file handle through its own data
// source, with an error manager that hands control back to the loader.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "core/FileHandle.h"
#include "core/FileNames.h"
#include "core/Log.h"
#include "graphics/ImageDecoder.h"

namespace
{

constexpr size_t kSourceBufferSize = 4096;
constexpr long kJpegMemoryLimit = 0x1000000;

struct FileSource
{
    jpeg_source_mgr pub;
    TFileHandle* file;
    JOCTET* buffer;
    bool startOfFile;
};

// Once a scan's data has ended (or is lost), the rows still to come are
// all made up; they may cost at most this many bytes of block, or so many
// for each byte of the scans' entropy-coded data, whichever is more (what
// the file spends on comments, tables or markers buys nothing). A file cut
// short keeps loading as far as its data reaches in proportion; a header
// claiming 8192 x 8192 over a few bytes is refused before its block grows
// past what it has. An arithmetic-coded scan codes any run of plain blocks
// in next to no bytes, up to none at all for a restart interval, and goes
// on with zeros silently where its data ends, so where that happens tells
// nothing: every row of such a picture counts as made up, against far more
// for each byte (a few kilobytes of a smooth band over one grey make a
// picture of 2048 x 2048), and this is weighed before any row is decoded.
constexpr size_t kMadeUpFree = size_t(4) << 20;
constexpr size_t kMadeUpPerByte = 64;
constexpr size_t kMadeUpPerArithmeticByte = 16384;

// A picture of several scans costs the decoder each scan's blocks, however
// little data a scan holds (ten bytes say "nothing in this band"): 25,000
// such scans over 2048 x 2048 took 18 s. The blocks all scans cover may
// come to kFreeScanBlocks, beyond that kScanPasses times the picture's
// blocks (a progressive picture takes about ten scans, some over one
// component); a scan counts at least kLeastScanBlocks.
constexpr uint64_t kFreeScanBlocks = uint64_t(1) << 20;
constexpr uint64_t kScanPasses = 64;
constexpr uint64_t kLeastScanBlocks = 64;

struct ErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    // The first picture row from which some scan's data is made up: the
    // scan's entropy-coded data ended (at a marker other than a restart
    // marker, or at the file's end) or was given up on, and the decoder
    // goes on with zeros. INT_MAX while none is.
    int madeUpFrom = INT_MAX;
};

// Notes that the current scan's data is made up from the row the decoder
// has reached, when a scan is under way.
void NoteMadeUp(j_decompress_ptr cinfo)
{
    if (cinfo->total_iMCU_rows == 0 || cinfo->input_iMCU_row >= cinfo->total_iMCU_rows) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const long row = long(cinfo->input_iMCU_row) * long(cinfo->max_v_samp_factor) * DCTSIZE;
    err->madeUpFrom = int(std::min<long>(err->madeUpFrom, row));
}

// The entropy decoders read a scan's data up to the next marker and then go
// on with zeros: the Huffman decoder warns once it needs bits past the
// marker, the arithmetic decoder never does. So the marker reached counts
// as the end of the scan's data for both (a restart marker is read in its
// turn and does not).
void NoteScanEnd(j_decompress_ptr cinfo)
{
    const int marker = cinfo->unread_marker;
    if (marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7)) NoteMadeUp(cinfo);
}

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    int got = ReadFileHandle(src->file, src->buffer, int(kSourceBufferSize));
    if (got <= 0)
    {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A stream that stops early ends the image where it stops.
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(got);
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer))
    {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += size_t(count);
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void UseFileSource(j_decompress_ptr cinfo, TFileHandle* file)
{
    if (!cinfo->src)
    {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
        auto* src = reinterpret_cast<FileSource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
    }
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = file;
    src->startOfFile = true;
}

void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings and traces: a warning that the data stopped is noted; the first
// warning of a picture is logged, as the library's own handler does.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = err->pub.msg_code;
    if ((code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF || code == JWRN_MUST_RESYNC) &&
        cinfo->is_decompressor)
        NoteMadeUp(reinterpret_cast<j_decompress_ptr>(cinfo));
    if (err->pub.num_warnings++ == 0) (*err->pub.output_message)(cinfo);
}

// The library's messages go to the debug log, not to the standard error.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LogPrintf("JPEG: %s", text);
}

// The bytes of entropy-coded data in the scans the decoder reads before it
// gives a row: the bytes between a scan's header and the marker that ends
// it, without restart markers, fill bytes or the zero after a data 0xFF.
// What the decoder skips (bytes between segments) or reads as a segment
// does not count; a picture coded in one scan is read in that scan alone
// (a further one is an error the decoder meets only after the last row).
// Reads the file from where it is to the end of the image.
class ScanDataCounter
{
public:
    explicit ScanDataCounter(TFileHandle* file) : file_(file) {}

    uint64_t Count()
    {
        uint64_t data = 0;
        bool inScan = false, lastScan = false, progressive = false;
        int frameComponents = 0;
        for (int c = Next(); c >= 0; c = Next())
        {
            if (c != 0xFF)
            {
                if (inScan) ++data;
                continue;
            }
            do c = Next();
            while (c == 0xFF);
            if (c < 0) break;
            if (c == 0)
            {
                if (inScan) ++data;  // a data byte of 0xFF
                continue;
            }
            if ((c >= JPEG_RST0 && c <= JPEG_RST0 + 7) || c == 0x01 || c == 0xD8) continue;
            if (lastScan || c == JPEG_EOI) break;
            inScan = false;
            const int high = Next(), low = Next();
            if (low < 0 || (high << 8 | low) < 2) break;
            int64_t body = int64_t(high << 8 | low) - 2;
            const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
            if (frame && body >= 6)
            {
                progressive = c == 0xC2 || c == 0xC6 || c == 0xCA || c == 0xCE;
                for (int i = 0; i < 5; ++i) Next();
                frameComponents = Next();
                body -= 6;
            }
            else if (c == 0xDA && body >= 1)  // the start of a scan
            {
                const int scanComponents = Next();
                inScan = true;
                lastScan = !progressive && scanComponents == frameComponents;
                body -= 1;
            }
            if (!Skip(body)) break;
        }
        return data;
    }

private:
    int Next()
    {
        if (at_ == held_)
        {
            held_ = std::max(ReadFileHandle(file_, buffer_, int(sizeof buffer_)), 0);
            at_ = 0;
            if (held_ == 0) return -1;
        }
        return buffer_[at_++];
    }
    bool Skip(int64_t count)
    {
        while (count > 0)
        {
            if (at_ == held_)
            {
                if (Next() < 0) return false;
                --count;
                continue;
            }
            const int64_t step = std::min<int64_t>(count, held_ - at_);
            at_ += int(step);
            count -= step;
        }
        return true;
    }

    TFileHandle* file_;
    unsigned char buffer_[kSourceBufferSize];
    int at_ = 0, held_ = 0;
};

struct JpegJob;

// The decoder's progress monitor, called before each step of reading: counts
// the blocks of every scan it starts and notes where scan data ends.
struct ScanWatch
{
    jpeg_progress_mgr pub{};
    JpegJob* job = nullptr;
    int scan = 0;
    uint64_t blocks = 0, blockLimit = 0;
};

struct JpegJob
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ScanWatch watch;
    TFileHandle* file = nullptr;
    uint8_t* block = nullptr;
    int width = 0, height = 0, side = 0;
    size_t stride = 0;
    uint64_t scanData = 0;  // bytes of entropy-coded data (ScanDataCounter)
};

// The block the rows made up from nothing may cost.
uint64_t MadeUpAllowance(const JpegJob* job)
{
    const uint64_t perByte = job->cinfo.arith_code ? kMadeUpPerArithmeticByte : kMadeUpPerByte;
    return std::max<uint64_t>(kMadeUpFree, job->scanData * perByte);
}

// False (logged) once the rows made up from nothing cost more of the block
// than the scans' data warrants.
bool MadeUpFits(JpegJob* job)
{
    const int from = job->err.madeUpFrom;
    if (from >= job->height || uint64_t(job->height - from) * job->stride <= MadeUpAllowance(job))
        return true;
    LogPrintf(
        "JPEG: the data ends after row %d of a %dx%d picture (%llu bytes of scan data); refused",
        from, job->width, job->height, static_cast<unsigned long long>(job->scanData));
    return false;
}

// False (logged) for an arithmetic-coded picture whose block, every row of
// it counted as made up, costs more than its scans' data warrants.
bool ArithmeticFits(JpegJob* job)
{
    if (!job->cinfo.arith_code ||
        uint64_t(ImageBlockSide(job->height)) * job->stride <= MadeUpAllowance(job))
        return true;
    LogPrintf("JPEG: an arithmetic-coded picture of %dx%d from %llu bytes of scan data; refused",
              job->width, job->height, static_cast<unsigned long long>(job->scanData));
    return false;
}

void MonitorProgress(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* watch = reinterpret_cast<ScanWatch*>(cinfo->progress);
    JpegJob* job = watch->job;
    if (cinfo->input_scan_number != watch->scan)
    {
        watch->scan = cinfo->input_scan_number;
        const uint64_t blocks =
            uint64_t(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * uint64_t(cinfo->blocks_in_MCU);
        watch->blocks += std::max(blocks, kLeastScanBlocks);
        if (watch->blocks > watch->blockLimit)
        {
            LogPrintf("JPEG: %d scans of a %dx%d picture cover more than %llu blocks; refused",
                      watch->scan, job->width, job->height,
                      static_cast<unsigned long long>(watch->blockLimit));
            longjmp(job->err.jump, 1);
        }
    }
    // What a scan made up is weighed once the rows are made, against all
    // the bytes read by then: a picture of several scans is read whole first.
    NoteScanEnd(cinfo);
}

// The library part of a load. An error jumps back here; nothing in this
// frame or the callbacks needs destruction.
bool JpegDecode(JpegJob* job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->err.jump)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kJpegMemoryLimit;
    UseFileSource(cinfo, job->file);
    jpeg_read_header(cinfo, TRUE);
#ifdef JCS_EXTENSIONS
    cinfo->out_color_space = JCS_EXT_BGRA;
#else
    cinfo->out_color_space = JCS_RGB;
#endif
    job->side = ImageSquareSide(int(cinfo->image_width), int(cinfo->image_height));
    if (job->side == 0)
    {
        LogPrintf("JPEG: image of %ux%u refused", unsigned(cinfo->image_width),
                  unsigned(cinfo->image_height));
        return false;
    }
    job->width = int(cinfo->image_width);
    job->height = int(cinfo->image_height);
    const int blockHeight = ImageBlockSide(job->height);
    const size_t stride = size_t(ImageBlockSide(job->width)) * 4u;
    job->stride = stride;
    uint64_t pictureBlocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        pictureBlocks += uint64_t(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks;
    job->watch.pub.progress_monitor = MonitorProgress;
    job->watch.job = job;
    job->watch.blockLimit = kFreeScanBlocks + kScanPasses * pictureBlocks;
    cinfo->progress = &job->watch.pub;
    if (!ArithmeticFits(job)) return false;
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    if (int(cinfo->output_width) != job->width || int(cinfo->output_height) != job->height ||
        (components != 4 && components != 3 && components != 1))
        return false;

    // The block grows with the rows decoded, so a header that claims more
    // than its data holds costs what the data reaches, not what it claims.
    int rowsHeld = 0;
    if (stride * size_t(blockHeight) <= kMadeUpFree)
    {
        // Small enough to take whole, which lets the kept spare block serve.
        job->block = AllocateImageBlock(stride * size_t(blockHeight));
        if (!job->block) return false;
        rowsHeld = blockHeight;
    }
    while (cinfo->output_scanline < cinfo->output_height)
    {
        const int at = int(cinfo->output_scanline);
        NoteScanEnd(cinfo);
        if (!MadeUpFits(job)) return false;
        if (at >= rowsHeld)
        {
            const int want = at == 0 ? std::min(blockHeight, 16) : std::min(blockHeight, rowsHeld * 2);
            auto* grown = static_cast<uint8_t*>(std::realloc(job->block, stride * size_t(want)));
            if (!grown) return false;
            job->block = grown;
            rowsHeld = want;
        }
        uint8_t* row = job->block + stride * size_t(at);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
        if (components != 4)
        {
            // Widen in place from the right so no source byte is overwritten early.
            for (int x = job->width - 1; x >= 0; --x)
            {
                const uint8_t* s = row + size_t(x) * size_t(components);
                const uint8_t r = s[0], g = components == 3 ? s[1] : s[0],
                              b = components == 3 ? s[2] : s[0];
                uint8_t* d = row + size_t(x) * 4u;
                d[0] = b;
                d[1] = g;
                d[2] = r;
                d[3] = 0xFF;
            }
        }
    }
    if (rowsHeld < blockHeight)
    {
        auto* grown = static_cast<uint8_t*>(std::realloc(job->block, stride * size_t(blockHeight)));
        if (!grown) return false;
        job->block = grown;
    }
    // Padding is uploaded with the image, so it must not carry stale memory.
    ClearImagePadding(job->block, job->width, job->height);
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

bool LoadJpegImage(const TString& name, uint8_t** pixels, int* width, int* height, int* side)
{
    uint8_t* none = nullptr;
    uint8_t** out = pixels ? pixels : &none;
    *out = nullptr;
    auto* job = new JpegJob;
    std::memset(&job->cinfo, 0, sizeof job->cinfo);
    job->file = OpenFileByName(name, 0);
    if (!job->file)
    {
        delete job;
        return false;
    }
    job->scanData = ScanDataCounter(job->file).Count();
    job->file->Seek(0, kSeekStart);
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = ErrorExit;
    job->err.pub.output_message = OutputMessage;
    job->err.pub.emit_message = EmitMessage;

    const bool ok = JpegDecode(job);
    if (!ok) LogPrintf("LoadJpegImage: cannot decode %s", name.CStr());
    jpeg_destroy_decompress(&job->cinfo);
    CloseFileHandle(job->file);
    if (ok)
    {
        *out = job->block;
        if (width) *width = job->width;
        if (height) *height = job->height;
        if (side) *side = job->side;
    }
    else
    {
        ReleaseImageBlock(job->block);
    }
    delete job;
    return ok;
}

void FreeJpegImage(uint8_t* pixels)
{
    ReleaseImageBlock(pixels);
}
