// The intro card's script function.
#include "game/app/screens/IntroScreen.h"

void TIntroScreen::PublishBindings()
{
    Bindings().Member("IntroButtonDepress", this, &TIntroScreen::IntroButtonDepress);
}
