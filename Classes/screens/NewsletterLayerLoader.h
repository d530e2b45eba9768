/*
 * Ties the shared screen loader template to NewsletterLayer, adding a factory.
 */
#pragma once
#include "screens/NewsletterLayer.h"

class NewsletterLayerLoader : public ScreenLayerLoader<NewsletterLayer> {
public:
    static NewsletterLayerLoader* loader();
};
