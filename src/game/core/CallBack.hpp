// Callbacks without a result: CallBack<> takes nothing, CallBack<T> one argument.
#pragma once

#include <functional>

template <class... Args>
using CallBack = std::function<void(Args...)>;
