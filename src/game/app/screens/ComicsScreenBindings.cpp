// The comics screen's script function.
#include "game/app/screens/ComicsScreen.h"

void TComicsScreen::PublishBindings()
{
    Bindings().Member("NextScene", this, &TComicsScreen::NextScene);
}
