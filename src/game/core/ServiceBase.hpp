// Services are plain objects the launcher creates in a fixed order. Init touches only the
// service's own state and starts its loads; OnStart runs once every service has loaded and is
// where other services and managers are looked up.
#pragma once

class ServiceBase {
  public:
    virtual ~ServiceBase() = default;
    bool asyncLoadDone = true;
    virtual void Init() {}
    virtual void OnStart() {}
};
