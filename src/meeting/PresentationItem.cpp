/*
 * Sets up a presentation record with an empty, masked thumbnail list.
 */
#include "meeting/PresentationItem.h"

PresentationItem::PresentationItem() : thumbnails(kThumbnailWidth, kThumbnailHeight, true) {}
