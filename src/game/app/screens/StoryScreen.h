// TStoryScreen (window type "StoryScreen"): the gallery of the comics the
// player has seen. Its script lists still pictures ("images"), animations
// ("anims") and one picture per comics ("comics", with a highlight
// picture); as many comics pictures show as the profile has seen, the one
// under the pointer highlighted. A click on one loads that comics' groups
// and then plays it through the comics screen: the comics number and this
// screen's script are stored in the profile and "start_comics" is pressed.
// Escape presses "ok_button".
//
// Failure: a "comics" list shorter than the comics seen shows the entries
// it has. Missing "start_comics" or "ok_button" make their press do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/String.h"
#include "game/app/screens/GameScreen.h"

class TLuaTable;
class TMySprite;
class TMySpritePattern;

class TStoryScreen : public TGameScreen
{
public:
    static constexpr int32_t kHitAlpha = 200;
    static constexpr const char* kMusic = "core_audio:audio/music/main_menu_intro";
    static constexpr const char* kScript = "scripts/core/screen/story.lua";

    // A picture of the gallery.
    struct SObject
    {
        virtual ~SObject();
        virtual void Draw();
        virtual void DrawHighlight() {}
        int32_t id = -1;
        int32_t z = 0;
        std::unique_ptr<TMySpritePattern> picture;
    };
    struct SImage : SObject
    {
    };
    struct SAnim : SObject
    {
    };
    struct SComics : SObject
    {
        void DrawHighlight() override;
        std::unique_ptr<TMySprite> highlight;
        int32_t comics = 0;
        bool locked = true;
    };

    // Publishes "StoryButtonDepress" (which does nothing); starts the clock.
    TStoryScreen();
    // Pauses the music.
    ~TStoryScreen() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // The pictures, the comics seen, the z order.
    void PostInit(TWindowStyle& style) override;
    // Every picture in z order, the hovered comics' highlight after it.
    void Draw() override;
    // The first comics picture in z order under the point is hovered.
    bool OnMouseMove(TPoint point) override;
    // A click on the hovered comics' picture starts it.
    bool OnMouseDown(TPoint point) override;
    // Escape presses "ok_button". Always false.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    void StoryButtonDepress(int32_t n);

    int32_t GetHovered() const { return hovered_; }
    int32_t GetSelected() const { return selected_; }
    int32_t GetComicsShown() const { return comicsShown_; }
    const std::vector<std::unique_ptr<SObject>>& GetObjects() const { return objects_; }
    const std::vector<SComics*>& GetComicsPictures() const { return comics_; }

protected:
    // None until a comics is clicked; then the front-end groups with that
    // comics'.
    std::vector<TString> WantedGroups() override;
    void OnGroupsLoaded() override;
    void Tick() override;

private:
    void PublishBindings();
    void ReadObjects(const TLuaTable* style, const char* key, bool anim);
    void ReadComics(const TLuaTable* style);
    SComics* ComicsAt(TPoint point) const;

    TClock clock_;
    int32_t hovered_ = -1;
    int32_t selected_ = -1;
    int32_t comicsShown_ = 0;
    int32_t starting_ = -1;
    std::vector<std::unique_ptr<SObject>> objects_;
    // Owned by objects_, in z order.
    std::vector<SObject*> order_;
    std::vector<SComics*> comics_;
    bool musicStarted_ = false;
};
