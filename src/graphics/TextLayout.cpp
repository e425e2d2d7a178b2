// The layout: runs and lines, breaking, fall-back glyphs, alignment and the
// vertical placement of the block.
#include "graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Saturate.h"
#include "core/Settings.h"
#include "graphics/FontRegistry.h"

namespace
{

// The break point that takes no width where it stands; only when a line breaks there is the font's
// glyph for it drawn, at the end of that line.
constexpr uint32_t kSoftHyphen = 173;

// Walks the text once, left to right, putting runs (glyphs that share one font and style) into the
// current line and finished lines into out. Pen positions x_, extent_ and firstShift_ are kept in
// quarter pixels and are divided by 4 only when a run or line closes. When a glyph would pass the
// box, the builder goes back to the last remembered space or soft hyphen by restoring a snapshot,
// then carries on from there.
class TLayoutBuilder
{
public:
    // The builder borrows every argument for its lifetime. Tags change state as the text is read,
    // so the caller resets state first; construct the builder and call Run once.
    TLayoutBuilder(const TString& text, int boxWidth, int flags, TFontRegistry& fonts,
                   TTagState& state, TTextLayoutResult* out)
        : text_(text), s_(text.CStr()), len_(text.Length()), boxWidth_(boxWidth), flags_(flags),
          fonts_(fonts), st_(state), out_(out)
    {
        // Glyphs the state's font lacks are looked up here. When this font is missing too, those
        // characters are skipped.
        fallback_ = fonts.GetFont("fonts/default.mvec");
        legacy_ = IsLegacyLineWrap();
    }

    void Run()
    {
        // Each line keeps the alignment in force at its start. Alignment tags end the line, so one
        // line never mixes two alignments.
        lineAlign_ = st_.Align();
        OpenRun(nullptr, 0);
        int i = 0;
        while (i < len_)
        {
            if (s_[i] == '<')
            {
                TTagEffects fx;
                // A '<' with no '>' after it gives 0, and the '<' falls through to be placed as an
                // ordinary character.
                const int used = ParseTag(s_ + i, len_ - i, st_, &fx);
                if (used > 0)
                {
                    // Closing the run at the tag lets the tag's style changes apply only to the
                    // run opened after it.
                    CloseRun(i);
                    i += used;
                    // Padding from br tags is summed until the next EndLine and clamped, so a long
                    // chain of pads of 4096 stops at the int maximum instead of wrapping.
                    pendingPad_ = ClampToInt32(int64_t{pendingPad_} + fx.pad);
                    if (fx.cursor)
                    {
                        // A cursor is an empty run marked as a cursor. EndLine drops empty runs
                        // but keeps cursor runs, so a cursor still has a place on an otherwise
                        // empty line.
                        OpenRun(nullptr, i);
                        run_.cursor = true;
                        CloseRun(i);
                    }
                    if (fx.endsLine)
                    {
                        // EndLine has already opened the next line's run with the new state, so
                        // the run below is not opened again.
                        EndLine(i);
                        continue;
                    }
                    OpenRun(nullptr, i);
                    if (fx.tab)
                    {
                        // A tab sets the pen absolutely, in pixels from the line's start;
                        // pos="100" puts x_ at 400 quarter pixels. It can also move the pen back
                        // over earlier glyphs.
                        x_ = 4.0f * float(fx.tabPos);
                        run_.x = run_.xEnd = x_;
                        run_.tabPos = SaturateTo<int>(x_);
                    }
                    continue;
                }
            }
            const int start = i;
            // A backslash is skipped so that the next character, even '<', is decoded as text. A
            // backslash that is the last byte is placed itself.
            if (s_[i] == '\\' && i + 1 < len_) ++i;
            // DecodeUtf8 leaves i on the sequence's last byte, and the ++i steps past it. A
            // sequence cut short at the end gives 0 with i on the last byte, so the loop ends.
            const uint32_t cp = DecodeUtf8(s_, len_, &i);
            ++i;
            if (cp == 0) continue;
            if (cp == '\n')
            {
                // The run closes before the '\n' byte, and the next line starts after it.
                CloseRun(start);
                EndLine(i);
                continue;
            }
            if (cp == ' ')
            {
                // The snapshot is taken before the space is placed, so a break here takes the
                // space back and resumes after it. Clearing the hyphen means a soft hyphen is used
                // only when it comes after the last space.
                Remember(space_, start, i);
                hyphen_.valid = false;
            }
            else if (cp == kSoftHyphen)
            {
                Remember(hyphen_, start, i);
                continue;  // no width unless the line breaks here
            }
            // Place can return a position before next (resume after a break, or start when the
            // character moves to the next line), so i is taken from its result.
            i = Place(cp, start, i);
        }
        // Even empty text ends with one line, of height 0.
        CloseRun(len_);
        EndLine(len_);
        // Many lines of the tallest size and padding would pass the int range.
        int64_t total = 0;
        // The heights are summed in 64 bits and clamped at each step.
        for (const TTextLineRef& l : out_->lines) total = ClampToInt32(total + l->height);
        out_->totalHeight = ClampToInt32(total);
    }

private:
    // A snapshot at a break point. at is where the breaking character starts and resume is where
    // the next line begins. The counts let Restore cut back the runs and glyphs added after it.
    struct Opportunity
    {
        bool valid = false;
        int at = 0, resume = 0;
        float x = 0, extent = 0, firstShift = 0;
        bool hasGlyph = false;
        size_t runCount = 0, glyphCount = 0;
        float runXEnd = 0;
        TTagState state;
    };

    TVecFont* FontOfState() { return fonts_.GetFont(st_.Font().face); }

    // A null font means the state's font. The fallback field is set only when the run uses the
    // fallback font.
    void OpenRun(TVecFont* font, int start)
    {
        const TextAttributes& a = st_.Font();
        TTextRun r;
        r.font = font ? font : FontOfState();
        r.fallback = (font && font == fallback_) ? fallback_ : nullptr;
        r.size = a.size;
        r.color = a.color;
        // Outside a link, the link colour equals the text colour.
        r.linkColor = st_.linkId.IsEmpty() ? a.color : st_.linkColor;
        r.bold = st_.bold;
        r.italic = st_.italic;
        r.underline = st_.underline;
        r.align = st_.Align();
        r.start = start;
        r.linkId = st_.linkId;
        r.outlineSize = st_.outlineSize;
        r.outlineColor = st_.outlineColor;
        if (r.font)
        {
            const float ad = r.font->GetAscent() + r.font->GetDescent();
            // The scale maps font units to quarter pixels, so that ascent plus descent spans the
            // size times the box fraction in pixels.
            r.scale = 4.0f * float(a.size) * TVecFont::GetBoxFraction() / ad;
            const float top = r.font->GetAscent() + r.font->GetPadding(true);
            const float box = top + r.font->GetDescent() + r.font->GetPadding(false);
            // Distance in pixels from the run's top to its baseline, including the font's top
            // padding.
            r.baseline = top * r.scale / 4.0f;
            r.height = SaturateTo<int>(box * r.scale / 4.0f + 0.5f);
            // Upright text after italic (or italic after upright) keeps clear of
            // the slanted glyphs' top (bottom).
            if (haveRun_ && prevItalic_ != r.italic)
                x_ += r.scale / 3.0f * (prevItalic_ ? r.font->GetAscent() : r.font->GetDescent());
        }
        // Only runs after the first one can get the italic gap.
        haveRun_ = true;
        prevItalic_ = r.italic;
        r.x = r.xEnd = x_;
        run_ = std::move(r);
        runOpen_ = true;
    }

    void CloseRun(int end)
    {
        // Closing twice does nothing. EndLine calls this again after callers have already closed
        // the run.
        if (!runOpen_) return;
        run_.end = end;
        // The run's width is converted from quarter pixels to whole pixels, rounded.
        run_.width = SaturateTo<int>(std::round((run_.xEnd - run_.x) / 4.0f));
        line_.runs.push_back(std::move(run_));
        runOpen_ = false;
    }

    void Remember(Opportunity& o, int at, int resume)
    {
        o.valid = true;
        o.at = at;
        o.resume = resume;
        o.x = x_;
        o.extent = extent_;
        o.firstShift = firstShift_;
        o.hasGlyph = hasGlyph_;
        o.runCount = line_.runs.size();
        o.glyphCount = run_.glyphs.size();
        o.runXEnd = run_.xEnd;
        o.state = st_;
    }

    // Takes back everything after the opportunity.
    void Restore(const Opportunity& o)
    {
        // When runs were closed after the snapshot (for example, a switch to the fallback font),
        // the run that was open at the snapshot is reopened and the later runs are dropped.
        if (o.runCount < line_.runs.size())
        {
            run_ = std::move(line_.runs[o.runCount]);
            run_.end = -2;
            line_.runs.resize(o.runCount);
            runOpen_ = true;
        }
        run_.glyphs.resize(std::min(run_.glyphs.size(), o.glyphCount));
        run_.xEnd = o.runXEnd;
        x_ = o.x;
        extent_ = o.extent;
        firstShift_ = o.firstShift;
        hasGlyph_ = o.hasGlyph;
        // Restoring the tag state means tags after the break point are parsed again when the text
        // resumes there.
        st_ = o.state;
        // The italic gap of the next run is then judged against the restored run.
        prevItalic_ = run_.italic;
    }

    void AddGlyph(TVecFont* font, int g)
    {
        // adv moves the pen. ext is the glyph's right edge including ink past the advance, and it
        // sets the line's extent.
        const float adv = font->GetAdvance(g) * run_.scale;
        const float ext = std::max(adv, font->GetMaxX(g) * run_.scale);
        // For the line's first glyph, the shift is 4 minus its left bearing. A bearing of -6
        // quarter pixels gives 10, which EndLine turns into 2.5 + 0.5 = 3 pixels.
        if (!hasGlyph_) firstShift_ = 4.0f - font->GetMinX(g) * run_.scale;
        hasGlyph_ = true;
        run_.glyphs.push_back(TTextGlyph{g, x_});
        extent_ = std::max(extent_, x_ + ext);
        run_.xEnd = std::max(run_.xEnd, x_ + ext);
        x_ += adv;
    }

    // Places one character; returns where the text continues.
    int Place(uint32_t cp, int start, int next)
    {
        TVecFont* primary = FontOfState();
        // A missing font is logged once per layout, and its characters then need the fallback
        // font.
        if (!primary && !missingLogged_)
        {
            LogPrintf("ERROR: FONT missing in text when attempting to render string %s.",
                      text_.CStr());
            missingLogged_ = true;
        }
        TVecFont* font = primary;
        int g = primary ? primary->FindGlyph(cp) : -1;
        if (g < 0 && fallback_ && (g = fallback_->FindGlyph(cp)) >= 0) font = fallback_;
        // A character neither font has is dropped. It takes no width and gives no break point.
        if (g < 0) return next;  // neither font has it
        // A switch between the primary font and the fallback font starts a new run, so each run
        // has one font.
        if (font != run_.font)
        {
            CloseRun(start);
            OpenRun(font, start);
        }
        const float ext = std::max(font->GetAdvance(g), font->GetMaxX(g)) * run_.scale;
        // Room is kept for the line's first outline on the left, the current outline on the right,
        // and one pixel. With no outline, x_ + ext + 4 must not pass 4 × boxWidth.
        const float firstOutline = line_.runs.empty() ? run_.outlineSize : line_.runs[0].outlineSize;
        const float limit =
            std::round(x_ + ext + 4.0f * (firstOutline + 1.0f + run_.outlineSize));
        // A box width of 0 or less turns wrapping off.
        if (boxWidth_ <= 0 || limit <= 4.0f * float(boxWidth_))
        {
            AddGlyph(font, g);
            return next;
        }
        // The soft hyphen comes first. The text is taken back to it, the hyphen glyph is added
        // when the run's font has one, and the next line starts after the hyphen.
        if (hyphen_.valid)
        {
            const Opportunity o = hyphen_;
            Restore(o);
            const int h = run_.font ? run_.font->FindGlyph(kSoftHyphen) : -1;
            if (h >= 0) AddGlyph(run_.font, h);
            CloseRun(o.resume);
            EndLine(o.resume);
            return o.resume;
        }
        // A space at pen 0 would leave an empty line, so it is not used. The snapshot was taken
        // before the space, so the space appears on neither line.
        if (space_.valid && space_.x != 0.0f)
        {
            const Opportunity o = space_;
            Restore(o);
            CloseRun(o.at);
            EndLine(o.resume);
            return o.resume;
        }
        // With no break point, a glyph that is alone on its line stays there even though it is too
        // wide; otherwise it would move to a new line forever. In legacy mode the glyph that
        // overflows always stays.
        if (!hasGlyph_ || legacy_)
        {
            AddGlyph(font, g);
            CloseRun(next);
            EndLine(next);
            return next;
        }
        // Otherwise the character begins the next line. Returning start makes Run decode it again
        // there.
        CloseRun(start);
        EndLine(start);
        return start;
    }

    void EndLine(int next)
    {
        CloseRun(next);
        std::vector<TTextRun>& runs = line_.runs;
        // Empty runs, which tag boundaries leave behind, are removed, except cursor runs.
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                                  [](const TTextRun& r) { return r.glyphs.empty() && !r.cursor; }),
                   runs.end());
        int height = 0;
        for (const TTextRun& r : runs) height = std::max(height, r.height);
        // A line without glyphs is only as tall as its br padding, so a blank line between two
        // newlines adds no height.
        line_.height = ClampToInt32(int64_t{hasGlyph_ ? height : 0} + pendingPad_);
        pendingPad_ = 0;
        line_.width = SaturateTo<int>(std::round(extent_ / 4.0f));
        out_->widest = std::max(out_->widest, line_.width);
        int align = lineAlign_;
        // Default alignment comes from the flags, with centre tested before right.
        if (align < 0) align = (flags_ & kTextCentre) ? 1 : (flags_ & kTextRight) ? 2 : 0;
        const float firstOutline = runs.empty() ? 0.0f : runs.front().outlineSize;
        const float lastOutline = runs.empty() ? 0.0f : runs.back().outlineSize;
        if (align == 1)
        {
            // With a box of 200 and a line width of 80, xOffset is 100 and startOffset is -40, so
            // the line spans 60 to 140.
            line_.xOffset = boxWidth_ / 2;
            line_.startOffset = -float(line_.width) / 2.0f;
        }
        else if (align == 2)
        {
            // This leaves room for the last run's outline and one pixel: a box of 200 with an
            // outline of 2 gives 197.
            line_.xOffset = ClampToInt32(int64_t{boxWidth_} - SaturateTo<int>(std::round(lastOutline)) - 1);
            line_.startOffset = -float(line_.width);
        }
        else
        {
            line_.xOffset = SaturateTo<int>(std::round(firstOutline));
            line_.startOffset = 0.0f;
        }
        // The first glyph's bearing shift is added, converted to pixels, plus half a pixel for
        // rounding.
        if (hasGlyph_) line_.startOffset += firstShift_ / 4.0f + 0.5f;
        out_->lines.push_back(std::make_shared<TTextLine>(std::move(line_)));
        // line_ is reset because it was moved from.
        line_ = TTextLine();
        x_ = extent_ = firstShift_ = 0.0f;
        hasGlyph_ = false;
        // Break points do not carry from one line to the next.
        space_.valid = hyphen_.valid = false;
        // The next line's alignment is the one in force here, after any alignment tags.
        lineAlign_ = st_.Align();
        OpenRun(nullptr, next);
    }

    const TString& text_;
    const char* s_;
    int len_;
    int boxWidth_, flags_;
    TFontRegistry& fonts_;
    TTagState& st_;
    TTextLayoutResult* out_;
    TVecFont* fallback_ = nullptr;
    bool legacy_ = false;
    TTextLine line_;
    TTextRun run_;
    bool runOpen_ = false;
    bool haveRun_ = false, prevItalic_ = false;
    float x_ = 0.0f, extent_ = 0.0f, firstShift_ = 0.0f;
    bool hasGlyph_ = false;
    int pendingPad_ = 0;
    int lineAlign_ = -1;
    bool missingLogged_ = false;
    Opportunity space_, hyphen_;
};

}  // namespace

// Resets the tag state to base, lays out the lines, then places the block. Without middle or
// bottom flags the block starts at the top (both fields stay 0). Middle is tested before bottom:
// with a box height of 100 and a total of 60, blockTop is 50 and blockOffset is -30, so the block
// starts at 20.
void LayoutText(const TString& text, int boxWidth, int boxHeight, const TextAttributes& base,
                int flags, TFontRegistry& fonts, TTagState& state, TTextLayoutResult* out)
{
    *out = TTextLayoutResult();
    state.Reset(base);
    TLayoutBuilder(text, boxWidth, flags, fonts, state, out).Run();
    if (flags & kTextMiddle)
    {
        out->blockTop = boxHeight / 2;
        out->blockOffset = -float(out->totalHeight) / 2.0f;
    }
    else if (flags & kTextBottom)
    {
        out->blockTop = boxHeight;
        out->blockOffset = -float(out->totalHeight);
    }
}
