#pragma once
#include <string>

#include "platform/Output.h"

// Captures every text written to the platform's output channels while it lives.
// Storage is a fixed malloc'd buffer per channel, so capturing never calls the engine heap.
class LogCapture {
public:
  explicit LogCapture(bool mute = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string debugger() const { return text(OutputChannel::Debugger); }
  std::string stdOut() const { return text(OutputChannel::StdOut); }
  std::string messageBoxes() const { return text(OutputChannel::MessageBox); }
  std::string text(OutputChannel channel) const;
  bool contains(const std::string& needle) const;  // on any channel
  void clear();

private:
  static void sink(OutputChannel channel, const char* text, size_t length, void* user);
  struct Impl;
  Impl* m_impl;
  // The capture in place before this one, put back when this one ends.
  OutputSink m_previousSink;
  void* m_previousUser;
  bool m_previousMuted;
};
