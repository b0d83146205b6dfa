// A reserved service: it holds an empty configuration record and loads nothing.
#pragma once

#include <memory>

#include "game/core/ServiceBase.hpp"

struct BMSConfig {};

class BMSService : public ServiceBase {
  public:
    void Init() override;
    BMSConfig* GetBMS() { return config_.get(); }

  private:
    std::unique_ptr<BMSConfig> config_;
};
