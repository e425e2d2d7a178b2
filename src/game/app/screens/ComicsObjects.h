// The picture objects of a comics scene: still images, scripted animations
// and particle systems, each read from an object table of the scene's script
// with its start values and a list of timed actions, and each combined with
// its parent object when placed. A scene's objects form a tree kept as a flat
// list, parents before children; the comics screen owns the list and steps
// it on the scene time.
//
// Failure: an unknown "type_object" builds nothing for that table and its
// children; a child key whose value is no table, an action entry that is no
// table and a table that is already one of its own ancestors are skipped.
// Each of these is logged. Pictures that do not load draw nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

class TClock;
class TLuaTable;
class TMyAnimSprite;
class TMyParticle;
class TMySprite;
class TMySpritePattern;

// One timed change of an object.
struct SComicsAction
{
    TString command;
    float from1 = 0.0f;
    float from2 = 0.0f;
    float to1 = 0.0f;
    float to2 = 0.0f;
    float delta1 = 0.0f;
    float delta2 = 0.0f;
    int32_t start = 0;
    int32_t end = 0;
    int32_t duration = 0;
    bool running = false;
    bool done = false;

    // The progress at scene time t: 1 (the end value) when the action has
    // no length, so a "move" with end <= start jumps rather than divides.
    float Fraction(int32_t t) const;
};

// The base object: its own values, the final values of the last step and
// the picture operations its kind overrides (all nothing here).
class SComicsObject
{
public:
    SComicsObject() = default;
    virtual ~SComicsObject() = default;
    SComicsObject(const SComicsObject&) = delete;
    SComicsObject& operator=(const SComicsObject&) = delete;

    virtual void SetOrigin(float x, float y) { (void)x, (void)y; }
    virtual void SetPosition(float x, float y) { (void)x, (void)y; }
    virtual void SetScale(float x, float y) { (void)x, (void)y; }
    virtual void SetFlip(int32_t h, int32_t v) { (void)h, (void)v; }
    virtual void SetAlpha(float a) { (void)a; }
    virtual void SetRotation(float r) { (void)r; }
    virtual void UpdateTransform() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual void Play() {}
    virtual void Stop(bool atOnce) { (void)atOnce; }
    virtual void Pause(bool pause) { (void)pause; }
    // The picture; null for the base.
    virtual TMySpritePattern* GetPicture() { return nullptr; }

    // One step at scene time t: Update, the actions, the final values from
    // the parent's (already stepped) final values, and the picture set from
    // them.
    void Step(int32_t t);

    TString name;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    int32_t flipH = 0;
    int32_t flipV = 0;
    float rotation = 0.0f;  // radians
    float alpha = 1.0f;
    int32_t z = 1;

    float finalX = 0.0f;
    float finalY = 0.0f;
    float finalScaleX = 0.0f;
    float finalScaleY = 0.0f;
    int32_t finalFlipH = 0;
    int32_t finalFlipV = 0;
    float finalRotation = 0.0f;
    float finalAlpha = 1.0f;
    int32_t finalZ = 1;

    bool localScale = false;
    SComicsObject* parent = nullptr;
    std::vector<SComicsAction> actions;

private:
    void RunActions(int32_t t);
    void Apply(SComicsAction& action, int32_t t);
    void Combine();
    void ApplyToPicture();
};

class SComicsImage : public SComicsObject
{
public:
    explicit SComicsImage(const TString& name);
    ~SComicsImage() override;

    void SetOrigin(float x, float y) override;
    void SetPosition(float x, float y) override;
    void SetScale(float x, float y) override;
    void SetFlip(int32_t h, int32_t v) override;
    void SetAlpha(float a) override;
    void SetRotation(float r) override;
    void UpdateTransform() override;
    void Draw() override;
    TMySpritePattern* GetPicture() override;

private:
    std::unique_ptr<TMySprite> picture_;
};

class SComicsAnim : public SComicsObject
{
public:
    // The animation runs on clock (not owned), which outlives the object.
    SComicsAnim(const TString& name, TClock* clock);
    ~SComicsAnim() override;

    void SetPosition(float x, float y) override;
    void SetScale(float x, float y) override;
    void SetFlip(int32_t h, int32_t v) override;
    void SetAlpha(float a) override;
    void SetRotation(float r) override;
    void UpdateTransform() override;
    void Draw() override;
    // Starts "DoAnim".
    void Play() override;
    // Rewinds: the animation stops and stands on its first frame again.
    void Stop(bool atOnce) override;
    void Pause(bool pause) override;
    TMySpritePattern* GetPicture() override;

private:
    std::unique_ptr<TMyAnimSprite> picture_;
};

class SComicsParticle : public SComicsObject
{
public:
    // The emitter runs on clock (not owned), which outlives the object.
    SComicsParticle(const TString& particleFile, const TString& image, TClock* clock);
    ~SComicsParticle() override;

    // Moves the emitter.
    void SetPosition(float x, float y) override;
    void Update() override;
    void Draw() override;
    // Emission from the start.
    void Play() override;
    // atOnce: the particles go too; else they live out their lives.
    void Stop(bool atOnce) override;
    TMySpritePattern* GetPicture() override;

private:
    std::unique_ptr<TMyParticle> picture_;
};

// Builds the object of table, named name, under parent (null for a scene's
// root), and then its children ("object..." keys, in the table's traversal
// order), appending each to out as it is made, parents first. Animations and
// particles run on clock. Returns the number of objects appended.
int BuildComicsObject(const TLuaTable& table, SComicsObject* parent, const TString& name,
                      TClock* clock, std::vector<std::unique_ptr<SComicsObject>>& out);
