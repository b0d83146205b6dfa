// The bridge to the phone's Java side: objects made from a class name, static calls on them.
// On a phone this is the JNI bridge; on the desktop a stand-in (DesktopJavaRuntime) plays the
// maker's SDK. The runtime is process-wide and chosen by the executable.
#pragma once

#include <memory>
#include <string>
#include <vector>

class JavaObject {
  public:
    virtual ~JavaObject() = default;
    virtual void CallStatic(const std::string& methodName,
                            const std::vector<std::string>& args) = 0;
};

class JavaRuntime {
  public:
    virtual ~JavaRuntime() = default;
    // An instance of the Java class, made with no constructor arguments; null if unknown.
    virtual std::unique_ptr<JavaObject> NewObject(const std::string& className) = 0;

    static JavaRuntime& Current();
    static void Install(std::unique_ptr<JavaRuntime> runtime);
};
