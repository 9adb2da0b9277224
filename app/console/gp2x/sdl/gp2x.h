/* What the console's SDL drivers share among themselves. */
#pragma once

/* Writes to the sound device what it has room for; called by the event pump every frame. */
void gp2xFeedSound(void);

#include <stddef.h>

/* A driver's device record of SIZE bytes and its private data of HIDDEN_SIZE bytes, whose
   pointer goes into the record's field at HIDDEN_FIELD; both zeroed. NULL, with SDL's
   error set, when memory runs out. gp2xFreeDevice frees both. */
void *gp2xNewDevice(size_t size, size_t hiddenField, size_t hiddenSize);
void gp2xFreeDevice(void *device, size_t hiddenField);
