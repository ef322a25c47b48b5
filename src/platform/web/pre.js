// The game reads its BMP textures itself: the browser need not decode them
// as the data loads (sounds and music it must decode, for SDL_mixer).
Module['noImageDecoding'] = true;
