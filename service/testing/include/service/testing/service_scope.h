#pragma once
// Puts a test's service configuration in force for the life of the scope, with empty
// client slots at both ends, and makes sure the process's data record exists (installed
// once, below a temporary data root) with the fields the client touches reset.

#include "service/client/service.h"

namespace tarvo::testing {

class ServiceScope {
 public:
  explicit ServiceScope(client::ServiceConfig config);
  ~ServiceScope();
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;
};

// The data folder of the test process (made on first use).
const std::string& test_data_folder();

}  // namespace tarvo::testing
