#pragma once
// A Net that hands every call to a real one: tests derive from it and replace only the calls they
// script (a connect that hangs, receives held back), keeping real sockets for the rest.
#include "platform/net.h"

class ForwardingNet : public Net {
 public:
  explicit ForwardingNet(Net& real) : real_(real) {}
  bool start() override { return real_.start(); }
  void stop() override { real_.stop(); }
  NetSocket open() override { return real_.open(); }
  bool connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t t) override { return real_.connect(s, ip, port, t); }
  int send(NetSocket s, const void* d, int n) override { return real_.send(s, d, n); }
  int receive(NetSocket s, void* b, int n) override { return real_.receive(s, b, n); }
  int waitReadable(NetSocket s, uint32_t t) override { return real_.waitReadable(s, t); }
  void shutdown(NetSocket s) override { real_.shutdown(s); }
  void close(NetSocket s) override { real_.close(s); }
  bool resolve(const char* h, uint32_t& ip) override { return real_.resolve(h, ip); }
  bool keepAlive(NetSocket s, uint32_t idle, uint32_t interval) override { return real_.keepAlive(s, idle, interval); }

 protected:
  Net& real_;
};
