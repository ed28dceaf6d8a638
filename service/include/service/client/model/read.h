#pragma once
// Reading answer bodies: exactly one JSON value, white space around it. A list is read
// element by element, and its first bad element fails it whole.

#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/json/read.h"

namespace tarvo::client {

template <class T>
support::Result<T> read(std::string_view body) {
  return support::json::read<T>(body);
}

template <class T>
support::Result<std::vector<T>> read_list(std::string_view body) {
  return support::json::read<std::vector<T>>(body);
}

}  // namespace tarvo::client
