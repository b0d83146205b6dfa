// --screenshot FILE --frame N: once frame N (counted from 1) has been drawn, asks the script
// host for the picture. A failure ends the run with status 2 and keeps the reason.
#pragma once

#include <filesystem>
#include <string>

#include "engine/Engine.hpp"
#include "engine/script/ScriptHost.hpp"

class ScreenshotAtFrame final : public engine::EngineModule {
  public:
    ScreenshotAtFrame(engine::Engine& engine, engine::ScriptHost& host, std::filesystem::path file,
                      long frame)
        : engine_(engine), host_(host), file_(std::move(file)), frame_(frame) {}

    void Render() override;
    const std::string& error() const { return error_; }

  private:
    engine::Engine& engine_;
    engine::ScriptHost& host_;
    std::filesystem::path file_;
    long frame_;
    std::string error_;
};
