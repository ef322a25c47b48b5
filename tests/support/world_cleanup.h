// Releases what a test left in a world's effect lists, or the whole game a
// test set up. The world owns its effects in the game but, like the game, its
// destructor leaves them alone (the world is never destroyed while the game
// runs), so fixtures release them here.
#pragma once

class world;

// Deletes every shot, particle, fireball and explosion, and the smite while
// one is in progress, leaving the lists empty and no smite.
void deleteWorldEffects(world &w);

// Ends what a new game (or a test standing in for one) leaves behind: every
// enemy in enemyList, the world's effects, beam, hero and scenery, the world
// itself, the two character models; the id counters and the game time start
// from 0 again. Safe to call when some or all of them were never made.
void releaseGame();
