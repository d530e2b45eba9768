/*
 * Makes the autoreleased loader that lets a designer file build NewsletterLayer nodes.
 */
#include "screens/NewsletterLayerLoader.h"

NewsletterLayerLoader* NewsletterLayerLoader::loader() {
    auto* loader = new NewsletterLayerLoader();
    loader->autorelease();
    return loader;
}
