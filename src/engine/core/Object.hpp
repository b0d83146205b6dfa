// Base of everything that lives in a scene. An object carries a shared life token; weak handles
// (Ref<T>) read the token, so a reference kept past Destroy reads as null instead of dangling.
// Memory is freed later (end of frame), so a running callback keeps a valid `this`.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  protected:
    void MarkDead() { life_->alive = false; }

  private:
    std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), token_(target ? target->lifeToken() : nullptr) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.Get()), token_(other.token()) {}

    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    const std::shared_ptr<LifeToken>& token() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
