#pragma once
// DNS messages built byte by byte, as a name server sends them.

#include <cstdint>
#include <string>
#include <vector>

namespace dns_test {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

inline void put_name(Bytes& b, const std::string& dotted) {
  std::size_t start = 0;
  while (start < dotted.size()) {
    auto end = dotted.find('.', start);
    if (end == std::string::npos) end = dotted.size();
    b.push_back(static_cast<std::uint8_t>(end - start));
    b.insert(b.end(), dotted.begin() + static_cast<long>(start), dotted.begin() + static_cast<long>(end));
    start = end + 1;
  }
  b.push_back(0);
}

struct Answer {
  unsigned type = 33;  // SRV
  Bytes rdata;
};

inline Bytes srv_rdata(unsigned priority, unsigned weight, unsigned port, const std::string& target) {
  Bytes r;
  put16(r, priority), put16(r, weight), put16(r, port);
  put_name(r, target);
  return r;
}

// A response to the question "_tarvo._tcp.example.com SRV IN".
inline Bytes message(unsigned rcode, const std::vector<Answer>& answers, unsigned id = 0x1234) {
  Bytes b;
  put16(b, id);
  put16(b, 0x8180 | rcode);  // response, recursion desired and available
  put16(b, 1), put16(b, static_cast<unsigned>(answers.size())), put16(b, 0), put16(b, 0);
  put_name(b, "_tarvo._tcp.example.com");
  put16(b, 33), put16(b, 1);
  for (const auto& a : answers) {
    put16(b, 0xC00C);  // the question's name
    put16(b, a.type), put16(b, 1);
    put16(b, 0), put16(b, 300);  // ttl
    put16(b, static_cast<unsigned>(a.rdata.size()));
    b.insert(b.end(), a.rdata.begin(), a.rdata.end());
  }
  return b;
}

}  // namespace dns_test
