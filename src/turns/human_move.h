// Human move input: a cursor steered with w/a/s/d or the arrows, Enter to play.
#pragma once

// Reads keys for the side to move until one Enter has been handled, redrawing the playing
// view after every key. A valid Enter places the disc, turns the closed lines over and
// toggles turn; an invalid one says so and leaves turn as it was. Marks must be set.
void move();
