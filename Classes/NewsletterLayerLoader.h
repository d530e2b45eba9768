/*
 * Ties NewsletterLayer to the ScreenLayerLoader template, relying on NewsletterLayer.h for it.
 */
#pragma once
#include "NewsletterLayer.h"

class NewsletterLayerLoader : public ScreenLayerLoader<NewsletterLayer> {
public:
    static NewsletterLayerLoader* loader();
};
