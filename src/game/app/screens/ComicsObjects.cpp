// The comics scene objects: building them from their tables, their actions,
// and their placement under their parents.
#include "game/app/screens/ComicsObjects.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "core/Log.h"
#include "game/app/LevelScript.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySprite.h"
#include "script/LuaTable.h"

using namespace levelscript;

namespace
{

// Scripts give angles in degrees; multiplying by this converts them to radians, so 90 becomes
// about 1.5708.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// Entries 1 and 2 of a pair table; (def, def) when it is missing.
void ReadPair(const TLuaTable& table, const char* key, float* a, float* b)
{
    std::unique_ptr<TLuaTable> pair = table.GetTable(key);
    *a = FloatAt(pair.get(), 1);
    *b = FloatAt(pair.get(), 2);
}

// The table's identity, to tell whether a table lies on its own path.
const void* Identity(const TLuaTable& table)
{
    // The table is pushed to read its address and popped again, which leaves the Lua stack as it
    // was found.
    lua_State* L = table.GetThread();
    table.Push();
    const void* p = lua_topointer(L, -1);
    lua_pop(L, 1);
    return p;
}

bool BeginsWithObject(const TString& key)
{
    // The length check comes first so the six-character view never reaches past a shorter key;
    // "object" alone and "object_2" both match.
    return key.Length() >= 6 && std::string_view(key.CStr(), 6) == "object";
}

// Entries 1 to 7 are read by position: command, from1, from2, to1, to2, start, end. For "rotate"
// only the first pair is converted to radians, and the deltas are taken after that conversion.
SComicsAction ReadAction(const TLuaTable& e)
{
    SComicsAction a;
    a.command = TextAt(e, 1);
    a.from1 = FloatAt(e, 2);
    a.from2 = FloatAt(e, 3);
    a.to1 = FloatAt(e, 4);
    a.to2 = FloatAt(e, 5);
    if (a.command == TString("rotate"))
    {
        a.from1 *= kDegrees;
        a.to1 *= kDegrees;
    }
    a.delta1 = a.to1 - a.from1;
    a.delta2 = a.to2 - a.from2;
    a.start = IntAt(e, 6);
    a.end = IntAt(e, 7);
    // 64 bits: the two ends may lie at opposite ends of the 32-bit range.
    const int64_t duration = int64_t(a.end) - int64_t(a.start);
    // The span is clamped into int32 range. Example: start -2000000000 and end 2000000000 give
    // 4000000000, which is stored as INT32_MAX.
    a.duration = duration > INT32_MAX ? INT32_MAX : duration < INT32_MIN ? INT32_MIN : int32_t(duration);
    return a;
}

// A missing "type_object" means "image"; an unknown type returns null, which Build logs and skips.
std::unique_ptr<SComicsObject> MakeObject(const TLuaTable& table, TClock* clock)
{
    const TString type = Text(table, "type_object", "image");
    if (type == TString("image")) return std::make_unique<SComicsImage>(Text(table, "name"));
    if (type == TString("anim")) return std::make_unique<SComicsAnim>(Text(table, "name"), clock);
    if (type == TString("particle"))
        return std::make_unique<SComicsParticle>(Text(table, "name_psi"), Text(table, "name_image"), clock);
    return nullptr;
}

// Builds depth-first and returns how many objects it appended to out. Each object is appended
// before its children, so out lists every parent ahead of its descendants, which is the order
// Combine needs its parent's final values in.
int Build(const TLuaTable& table, SComicsObject* parent, const TString& name, TClock* clock,
          std::vector<std::unique_ptr<SComicsObject>>& out, std::vector<const void*>& path)
{
    // path holds only the tables on the chain from the top table down to this one, so a table
    // nested inside itself stops here. The same table placed under two siblings is still built
    // twice.
    const void* self = Identity(table);
    for (const void* above : path)
    {
        if (above == self)
        {
            LogPrintf("ERROR: Comics: the object table \"%s\" holds itself; it is skipped",
                      name.CStr());
            return 0;
        }
    }
    std::unique_ptr<SComicsObject> object = MakeObject(table, clock);
    // A skipped object takes its whole subtree with it, since the children are read only below
    // this point.
    if (!object)
    {
        LogPrintf("ERROR: Comics: object \"%s\" has the unknown type \"%s\"; it is skipped",
                  name.CStr(), Text(table, "type_object").CStr());
        return 0;
    }
    SComicsObject& o = *object;
    o.name = name;
    ReadPair(table, "offset_place", &o.offsetX, &o.offsetY);
    ReadPair(table, "start_place", &o.x, &o.y);
    ReadPair(table, "start_scale", &o.scaleX, &o.scaleY);
    float flipH = 0, flipV = 0;
    ReadPair(table, "start_flip", &flipH, &flipV);
    // Flip values are truncated to integers; Combine later adds them modulo 2.
    o.flipH = int32_t(flipH);
    o.flipV = int32_t(flipV);
    // Rotation defaults to 0 and is stored in radians; alpha and z default to 1.
    o.rotation = Float(table, "start_rotate") * kDegrees;
    o.alpha = Float(table, "start_alpha", 1.0f);
    o.z = Int(table, "start_z", 1);
    o.localScale = Flag(table, "is_local_scale");
    o.parent = parent;
    // The action table is optional; entries that are not tables are logged and skipped, and the
    // rest keep their order.
    if (std::unique_ptr<TLuaTable> actions = table.GetTable("action"); actions)
    {
        for (const TLuaRow& row : TLuaRows(*actions, "Comics: action"))
        {
            if (!row.table)
            {
                LogPrintf("ERROR: Comics: action %d of \"%s\" is no table; it is skipped",
                          row.index, name.CStr());
                continue;
            }
            o.actions.push_back(ReadAction(*row.table));
        }
    }
    o.SetOrigin(o.offsetX, o.offsetY);
    // &o stays valid for the children after this move: out owns the object through a unique_ptr,
    // so growing the vector moves only the pointer.
    out.push_back(std::move(object));
    int made = 1;

    // The keys first: building a child runs no script, but the traversal
    // must not hold a key across the children's own traversals.
    std::vector<TString> childKeys;
    TLuaObjectWrapper* key = nullptr;
    // Keys that are not strings or do not begin with "object" are ignored. Children are built in
    // the order Lua's traversal yields their keys, which Lua does not specify.
    while (std::unique_ptr<TLuaObjectWrapper> value{table.Next(key)})
    {
        if (key->GetType() != LUA_TSTRING) continue;
        const TString text = key->ToString();
        if (!BeginsWithObject(text)) continue;
        if (value->GetType() != LUA_TTABLE)
        {
            LogPrintf("ERROR: Comics: \"%s\" of \"%s\" is no table; it is skipped", text.CStr(),
                      name.CStr());
            continue;
        }
        childKeys.push_back(text);
    }
    delete key;
    // The table stays on path only while its own children are built, so siblings do not see it as
    // an ancestor.
    path.push_back(self);
    for (const TString& childKey : childKeys)
    {
        std::unique_ptr<TLuaTable> child = table.GetTable(childKey.CStr());
        // made adds up whole subtrees, so the top call returns the size of the entire tree.
        if (child) made += Build(*child, &o, childKey, clock, out, path);
    }
    path.pop_back();
    return made;
}

}  // namespace

// --- actions and placement ---

float SComicsAction::Fraction(int32_t t) const
{
    // A zero or negative span jumps straight to the end values. Example: start 100 and end 100
    // give fraction 1.
    if (duration <= 0) return 1.0f;
    // The subtraction is done in 64 bits like the span; example: start 0, end 100, t 50 gives 0.5.
    return float(double(int64_t(t) - int64_t(start)) / double(duration));
}

// Combine reads the parent's final values, so the parent must have been stepped earlier for the
// same t.
void SComicsObject::Step(int32_t t)
{
    Update();
    RunActions(t);
    Combine();
    ApplyToPicture();
}

void SComicsObject::RunActions(int32_t t)
{
    for (SComicsAction& action : actions)
    {
        // Each action moves from idle to running to done. Example: start 10, end 20, steps at t
        // 10, 15 and 20 mark it running at 10, apply 0.5 at 15, then apply 1.0 at 20 and finish.
        if (action.done) continue;
        if (action.running)
        {
            Apply(action, t);
            if (t >= action.end)
            {
                action.running = false;
                action.done = true;
            }
        }
        else if (t >= action.start)
        {
            // First applied on the next step.
            action.running = true;
        }
    }
}

void SComicsObject::Apply(SComicsAction& a, int32_t t)
{
    // The view is built over the command's own length for the comparisons below.
    const std::string_view command(a.command.CStr(), size_t(a.command.Length()));
    if (command == "move")
    {
        const float f = a.Fraction(t);
        // A zero delta leaves that axis to other actions.
        if (a.delta1 != 0.0f) x = a.from1 + a.delta1 * f;
        if (a.delta2 != 0.0f) y = a.from2 + a.delta2 * f;
    }
    else if (command == "scale")
    {
        const float f = a.Fraction(t);
        // Unlike move, scale always sets both axes, even when a delta is zero.
        scaleX = a.from1 + a.delta1 * f;
        scaleY = a.from2 + a.delta2 * f;
    }
    else if (command == "rotate")
    {
        rotation = a.from1 + a.delta1 * a.Fraction(t);
    }
    else if (command == "alpha")
    {
        alpha = a.from1 + a.delta1 * a.Fraction(t);
    }
    else if (command == "flip")
    {
        // Flip and z take the start values and ignore the end values on every step the action
        // runs.
        flipH = int32_t(a.from1);
        flipV = int32_t(a.from2);
    }
    else if (command == "z")
    {
        z = int32_t(a.from1);
    }
    else if (command == "play")
    {
        Play();
    }
    else if (command == "stop")
    {
        // Any nonzero from1 is passed as true.
        Stop(a.from1 != 0.0f);
    }
    else if (command == "pause")
    {
        Pause(a.from1 != 0.0f);
    }
}

// A root copies its own values; a child composes its values with its parent's final ones in the
// steps below.
void SComicsObject::Combine()
{
    finalZ = z;
    if (parent == nullptr)
    {
        finalX = x;
        finalY = y;
        finalScaleX = scaleX;
        finalScaleY = scaleY;
        finalFlipH = flipH;
        finalFlipV = flipV;
        finalRotation = rotation;
        finalAlpha = alpha;
        return;
    }
    const SComicsObject& p = *parent;
    // Remainders keep the sign of the dividend, as C++'s do.
    finalFlipH = (p.finalFlipH + flipH) % 2;
    finalFlipV = (p.finalFlipV + flipV) % 2;
    // Added, not multiplied: a child fades out with its parent.
    finalAlpha = alpha + p.finalAlpha - 1.0f;
    // The child is placed relative to the parent's origin. Example: parent finalX 100, offsetX 20,
    // child x 5 gives 85.
    float px = p.finalX - p.offsetX + x;
    float py = p.finalY - p.offsetY + y;
    // The child's point is turned about the parent's final position by the parent's total
    // rotation; rotations themselves add.
    if (p.finalRotation != 0.0f)
    {
        const float dx = px - p.finalX;
        const float dy = py - p.finalY;
        const float c = std::cos(p.finalRotation);
        const float s = std::sin(p.finalRotation);
        px = p.finalX + dx * c - dy * s;
        py = p.finalY + dx * s + dy * c;
    }
    finalRotation = p.finalRotation + rotation;
    // Scaling is applied after rotation, stretching the child's distance from the parent's final
    // position along screen axes.
    if (p.finalScaleX != 1.0f || p.finalScaleY != 1.0f)
    {
        px = p.finalX + p.finalScaleX * (px - p.finalX);
        py = p.finalY + p.finalScaleY * (py - p.finalY);
    }
    finalX = px;
    finalY = py;
    if (localScale)
    {
        finalScaleX = scaleX;
        finalScaleY = scaleY;
    }
    else
    {
        // Scales add like alpha: a parent 2 and a child 1.5 give 2.5. A localScale child ignores
        // its parent's scale entirely.
        finalScaleX = p.finalScaleX + scaleX - 1.0f;
        finalScaleY = p.finalScaleY + scaleY - 1.0f;
    }
}

void SComicsObject::ApplyToPicture()
{
    // Rotation, scale and position are set before UpdateTransform; flip and alpha come after it.
    SetRotation(finalRotation);
    SetScale(finalScaleX, finalScaleY);
    SetPosition(finalX, finalY);
    UpdateTransform();
    SetFlip(finalFlipH, finalFlipV);
    SetAlpha(finalAlpha);
}

// --- still images ---

SComicsImage::SComicsImage(const TString& name) : picture_(std::make_unique<TMySprite>(name, true))
{
}

SComicsImage::~SComicsImage() = default;

void SComicsImage::SetOrigin(float x, float y)
{
    picture_->SetOriginEnabled(true);
    // The origin is truncated to whole pixels.
    picture_->SetOrigin(int32_t(x), int32_t(y));
}

void SComicsImage::SetPosition(float x, float y)
{
    picture_->SetPosition(x, y);
}

void SComicsImage::SetScale(float x, float y)
{
    picture_->SetScale(x, y);
}

void SComicsImage::SetFlip(int32_t h, int32_t v)
{
    picture_->SetFlip(h != 0, v != 0);
}

void SComicsImage::SetAlpha(float a)
{
    picture_->SetAlpha(a);
}

void SComicsImage::SetRotation(float r)
{
    picture_->SetRotation(r);
}

void SComicsImage::UpdateTransform()
{
    picture_->UpdateTransform();
}

void SComicsImage::Draw()
{
    // The colour is set to opaque white before every draw; transparency comes from SetAlpha.
    picture_->SetColor(TFloatVector4(1, 1, 1, 1));
    picture_->Draw();
}

TMySpritePattern* SComicsImage::GetPicture()
{
    return picture_.get();
}

// --- animations ---

SComicsAnim::SComicsAnim(const TString& name, TClock* clock)
    : picture_(std::make_unique<TMyAnimSprite>(name, true))
{
    // The animation advances on the clock passed to Build.
    picture_->SetClock(clock);
}

SComicsAnim::~SComicsAnim() = default;

void SComicsAnim::SetPosition(float x, float y)
{
    picture_->SetPosition(x, y);
}

void SComicsAnim::SetScale(float x, float y)
{
    picture_->SetScale(x, y);
}

void SComicsAnim::SetFlip(int32_t h, int32_t v)
{
    picture_->SetFlip(h != 0, v != 0);
}

void SComicsAnim::SetAlpha(float a)
{
    picture_->SetAlpha(a);
}

void SComicsAnim::SetRotation(float r)
{
    picture_->SetRotation(r);
}

void SComicsAnim::UpdateTransform()
{
    picture_->UpdateTransform();
}

void SComicsAnim::Draw()
{
    picture_->SetColor(TFloatVector4(1, 1, 1, 1));
    picture_->Draw();
}

void SComicsAnim::Play()
{
    // Always plays the "DoAnim" sequence.
    picture_->Play("DoAnim");
}

void SComicsAnim::Stop(bool)
{
    // Starting the animation again and stopping it at once leaves it on
    // its first frame.
    const TAnimatedSpriteRef& sprite = picture_->GetSprite();
    sprite->StopAnimation();
    sprite->Play("DoAnim");
    sprite->StopAnimation();
    // The wrapper's playing flag is cleared together with the sprite's animation.
    picture_->playing = false;
}

void SComicsAnim::Pause(bool pause)
{
    picture_->GetSprite()->Pause(pause, 0);
}

TMySpritePattern* SComicsAnim::GetPicture()
{
    return picture_.get();
}

// --- particles ---

SComicsParticle::SComicsParticle(const TString& particleFile, const TString& image, TClock* clock)
    : picture_(std::make_unique<TMyParticle>(particleFile, image))
{
    picture_->SetClock(clock);
}

SComicsParticle::~SComicsParticle() = default;

void SComicsParticle::SetPosition(float x, float y)
{
    picture_->SetPosition(x, y);
}

// Only particles override Update here, so it is the step in which they advance.
void SComicsParticle::Update()
{
    picture_->Update();
}

void SComicsParticle::Draw()
{
    picture_->Draw();
}

void SComicsParticle::Play()
{
    picture_->Start();
}

// atOnce is passed on unchanged; SComicsAnim::Stop ignores it.
void SComicsParticle::Stop(bool atOnce)
{
    picture_->Stop(atOnce);
}

TMySpritePattern* SComicsParticle::GetPicture()
{
    return picture_.get();
}

// --- building ---

int BuildComicsObject(const TLuaTable& table, SComicsObject* parent, const TString& name,
                      TClock* clock, std::vector<std::unique_ptr<SComicsObject>>& out)
{
    // A fresh path for each top-level call, so ancestors are tracked only within this tree.
    std::vector<const void*> path;
    return Build(table, parent, name, clock, out, path);
}
