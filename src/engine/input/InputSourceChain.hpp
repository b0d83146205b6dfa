// Several input sources filling one snapshot, in order: a script in a window plays its input
// while the window's own source keeps the window answering.
#pragma once

#include <memory>
#include <vector>

#include "engine/input/Input.hpp"

namespace engine {

class InputSourceChain final : public InputSource {
  public:
    void Add(std::unique_ptr<InputSource> source) { sources_.push_back(std::move(source)); }
    void Poll(InputState& state) override {
        for (auto& source : sources_) {
            source->Poll(state);
        }
    }

  private:
    std::vector<std::unique_ptr<InputSource>> sources_;
};

}  // namespace engine
