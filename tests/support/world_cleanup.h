// Releases what a test left in a world's effect lists. The world owns them in
// the game but, like the game, its destructor leaves them alone (the world is
// never destroyed while the game runs), so fixtures release them here.
#pragma once

class world;

// Deletes every shot, particle, fireball and explosion, and the smite while
// one is in progress, leaving the lists empty and no smite.
void deleteWorldEffects(world &w);
