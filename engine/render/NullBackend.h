#pragma once
// engine/render: the backend of headless runs — draws nothing and counts what it was given.
#include "engine/render/RendererBackend.h"

namespace sk {

class NullBackend : public RendererBackend {
public:
    const char* name() const override { return "null"; }
    void submitUi(const UiDrawList& list) override { lastUiQuads = list.quads.size(); }
    std::size_t lastUiQuads = 0;
};

}  // namespace sk
