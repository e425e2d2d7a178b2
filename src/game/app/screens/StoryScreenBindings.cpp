// The story gallery's script function.
#include "game/app/screens/StoryScreen.h"

void TStoryScreen::PublishBindings()
{
    Bindings().Member("StoryButtonDepress", this, &TStoryScreen::StoryButtonDepress);
}

void TStoryScreen::StoryButtonDepress(int32_t)
{
}
