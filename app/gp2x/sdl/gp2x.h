/* What the console's SDL drivers share among themselves. */
#pragma once

/* Writes to the sound device what it has room for; called by the event pump every frame. */
void gp2xFeedSound(void);
