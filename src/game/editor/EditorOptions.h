// The level editor's three dialogs, each built by its script over the editor
// and reaching the editor and the edited object through TEditorParam. Each
// publishes one script function taking the button code; it is taken back
// when the dialog goes. A dialog closes itself by ending its modal.
//
// TEditorOptions ("EditorOptionsScreen", editor_options.lua): the level
// number and the location, changed with the wheel over their boxes (style
// keys rect_x/_y/_w/_h and rect_l_x/_y/_w/_h); codes 0 close, 1 clear and
// load, 2 save, 3 clear, 4 close leaving the focus alone (the script then
// leaves the editor).
//
// TEditorOptionsLE ("EditorOptionsLEScreen", editor_options_le.lua): a land
// element's type ("layer_1" to "layer_3"), lock ("lock") and origin, picked
// by a click on its preview in the 300 x 300 box centred on image_x,
// image_y; codes 1-3 type, 4 lock, 0 apply and close.
//
// TEditorOptionsS ("EditorOptionsSScreen", editor_options_s.lua): a slot's
// two pictures (a click in a 180 x 90 box steps through the location's
// pictures), access and the stall standing on it (kind, number, level,
// broken, enemy); codes 0 close, 1 stall on or off, 2 next kind, 3 next
// number, 4-7 level, 8 broken, 9 access, 10 enemy. Changes reach the slot at
// once.
//
// Failure: a dialog whose editor, element or slot is gone closes itself on
// its first tick and its codes do nothing; a location without pictures
// makes the picture boxes do nothing; missing controls are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/app/MySprite.h"
#include "game/app/screens/GameScreen.h"
#include "game/editor/Editor.h"
#include "graphics/TextGraphic.h"

// What the three dialogs share: the editor they serve, closing and the
// controls they set.
class TEditorDialog : public TGameScreen
{
public:
    explicit TEditorDialog(int32_t timerMs) : TGameScreen(timerMs) {}

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // Closes a dialog that has nothing to edit.
    bool OnTimer() override;

    // Ends the dialog's modal; with giveFocusBack the editor takes the focus.
    void Close(bool giveFocusBack);
    bool IsClosed() const { return closed_; }

protected:
    // The editor, null once it is gone.
    TEditor* Editor() const;
    // Whatever the dialog edits is still there.
    virtual bool HasSubject() const { return Editor() != nullptr; }
    void SetToggle(const char* name, bool on);
    void SetText(const char* name, const TString& text);
    void Show(const char* name, bool show) { ShowWindow(FindChild(name, -1), show); }

private:
    bool closed_ = false;
};

class TEditorOptions : public TEditorDialog
{
public:
    // Publishes "EditorOptionsButtonDepress".
    TEditorOptions();

    ORVELLE_WINDOW_CLASS(TEditorDialog);

    void PostInit(TWindowStyle& style) override;
    void Draw() override;
    bool OnMouseDown(TPoint) override { return false; }
    // The wheel over the level or the location box.
    bool OnMouseButton(TPoint point, int32_t button) override;
    void OnButton(int32_t code);

    TRect GetLevelBox() const { return levelBox_; }
    TRect GetLocationBox() const { return locationBox_; }
    TString GetLevelText() const { return levelText_ ? levelText_->GetText() : TString(); }
    TString GetLocationText() const { return locationText_ ? locationText_->GetText() : TString(); }

private:
    void PublishBindings();
    void Refresh();

    std::unique_ptr<TTextGraphic> levelText_;
    TRect levelBox_;
    std::unique_ptr<TTextGraphic> locationText_;
    TRect locationBox_;
};

class TEditorOptionsLE : public TEditorDialog
{
public:
    static constexpr int32_t kBoxHalf = 150;

    // Publishes "EditorOptionsLEButtonDepress".
    TEditorOptionsLE();

    ORVELLE_WINDOW_CLASS(TEditorDialog);

    void PostInit(TWindowStyle& style) override;
    void Draw() override;
    // Inside the box: the clicked point becomes the preview's origin.
    bool OnMouseDown(TPoint point) override;
    void OnButton(int32_t code);

    const TEditor::SLandElement* GetPreview() const { return preview_.get(); }
    float GetPreviewScale() const { return scale_; }
    TPoint GetOriginPoint() const { return originPoint_; }
    TRect GetBox() const { return box_; }

protected:
    bool HasSubject() const override;

private:
    void PublishBindings();
    void Fit();

    int32_t elementId_ = -1;
    std::unique_ptr<TEditor::SLandElement> preview_;
    TPoint centre_;
    TRect box_;
    float scale_ = 1.0f;
    TPoint originPoint_;
};

class TEditorOptionsS : public TEditorDialog
{
public:
    static constexpr int32_t kBoxHalfWidth = 90;
    static constexpr int32_t kBoxHalfHeight = 45;

    // Publishes "EditorOptionsSButtonDepress".
    TEditorOptionsS();

    ORVELLE_WINDOW_CLASS(TEditorDialog);

    void PostInit(TWindowStyle& style) override;
    void Draw() override;
    // Inside a picture box: the next picture of its list.
    bool OnMouseDown(TPoint point) override;
    bool OnMessage(TMessage*) override { return true; }
    void OnButton(int32_t code);

    // Picture n (0 first, 1 second) at index i of its list.
    void SetSlotImage(int32_t n, int32_t i);
    void ShowStall(int32_t kind, int32_t number);
    void ShowStallControls(bool show);

    int32_t GetImageIndex(int32_t n) const { return lists_[n].index; }
    bool AreStallControlsShown() const { return controlsShown_; }

protected:
    bool HasSubject() const override { return Slot() != nullptr; }

private:
    struct SPictureList
    {
        std::vector<TString> names;
        int32_t index = -1;
        TPoint centre;
        TRect box;
        std::unique_ptr<TMySprite> picture;
    };

    void PublishBindings();
    TEditor::SSlot* Slot() const;

    int32_t slotId_ = -1;
    SPictureList lists_[2];
    bool controlsShown_ = false;
    int32_t kind_ = 0;
    int32_t number_ = 0;
    TPoint iconPosition_;
    std::unique_ptr<TMySprite> icon_;
};
