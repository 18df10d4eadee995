/*
 * Sends a mail over SMTP and asks a POP3 server for its STAT line, using blocking Winsock sockets
 * with time-outs. Both entry points parse the server address, start Winsock, open a connection and
 * then go step by step, sending a line and checking the answer before the next one. Failures
 * travel as text: an empty string means success, anything else is the message for the caller. Text
 * is UTF-16 at the interface and UTF-8 on the wire, and the message body is sent as Base64.
 * Nothing is kept between calls.
 */
#include "mail_protocol.h"

// winsock2 must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <cwctype>
#include <string_view>

namespace basp21 {
namespace {

// In seconds. Open uses it as it stands for select and multiplies it by 1000 for the socket
// options.
constexpr int kDefaultTimeout = 120;
constexpr size_t kMaxLine = 4096;  // a server line longer than this is a broken server
// Bounds ReadSmtpReply, so a server that keeps sending continuation lines can't hold the caller
// forever.
constexpr int kMaxReplyLines = 100;

// The first conversion call only measures, the second fills the buffer. Empty text returns early
// because the API rejects a length of 0. The explicit length keeps a terminator out of the result.
std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring result(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, result.data(), chars);
  return result;
}

// Takes three bytes at a time as one 24-bit group and cuts it into four 6-bit indexes; missing
// bytes count as zero and show as "=". "Hi" gives the group 0x486900, the indexes 18, 6 and 36,
// and so "SGk=".
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// "" for text that is not Base64.
std::string FromBase64(std::string_view text) {
  std::string out;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') break;
    else return {};
    // Bits collect at the low end and a byte is taken out once 8 are there. For "SGk=", S and G
    // give 12 bits, so 'H' comes out and 4 remain; k makes 10, so 'i' comes out and the last 2 are
    // dropped at "=". Bits shifted out at the top of the group were already written.
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return out;
}

std::wstring Trim(std::wstring_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && iswspace(text[begin])) ++begin;
  while (end > begin && iswspace(text[end - 1])) --end;
  return std::wstring(text.substr(begin, end - begin));
}

// Returns one part more than there are separators, empty ones included: "a,;b" under ",;" gives
// "a", "" and "b". Even empty text gives one part, so callers may read element 0 without a check.
std::vector<std::wstring> Split(std::wstring_view text, std::wstring_view separators) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find_first_of(separators, start);
    parts.emplace_back(text.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start));
    if (at == std::wstring_view::npos) return parts;
    start = at + 1;
  }
}

// Accepts digits only, with no sign or spaces. Nine digits at most keep the result within an int.
// On failure value is left untouched.
bool ParseNumber(const std::wstring& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9) return false;
  int result = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    result = result * 10 + (c - L'0');
  }
  if (result < low || result > high) return false;
  value = result;
  return true;
}

struct Endpoint {
  std::wstring host;
  int port = 0;
  int timeout = kDefaultTimeout;
};

// "host[:port[:timeout]]"; an empty or 0 port or time-out takes the default.
std::wstring ParseEndpoint(const std::wstring& address, int defaultPort, Endpoint& endpoint) {
  const std::vector<std::wstring> parts = Split(address, L":");
  endpoint.host = Trim(parts[0]);
  if (endpoint.host.empty()) return L"no server given";
  if (parts.size() > 3) return L"server address not understood: " + address;
  endpoint.port = defaultPort;
  // The default is already in place and ParseNumber writes only on success, so a skipped part
  // keeps it: "mail:0:30" and "mail::30" both give the default port and a 30-second time-out.
  if (parts.size() > 1 && !parts[1].empty() && parts[1] != L"0" && !ParseNumber(parts[1], 1, 65535, endpoint.port)) {
    return L"invalid port: " + parts[1];
  }
  // At most a day, 86400 seconds, which as 86400000 milliseconds still fits the DWORD in Open.
  if (parts.size() > 2 && !parts[2].empty() && parts[2] != L"0" &&
      !ParseNumber(parts[2], 1, 24 * 3600, endpoint.timeout)) {
    return L"invalid time-out: " + parts[2];
  }
  return L"";
}

// Pairs WSAStartup with WSACleanup. Declare it before the Connection: locals are destroyed in
// reverse order, so the socket is closed while Winsock is still up.
class WinsockScope {
 public:
  WinsockScope() {
    WSADATA data;
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockScope() {
    if (ok_) WSACleanup();
  }
  WinsockScope(const WinsockScope&) = delete;
  WinsockScope& operator=(const WinsockScope&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// One TCP connection that reads CR LF lines; every wait is bounded by the time-out.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }

  std::wstring Open(const Endpoint& endpoint) {
    const std::wstring where = endpoint.host + L":" + std::to_wstring(endpoint.port);
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(endpoint.host.c_str(), std::to_wstring(endpoint.port).c_str(), &hints, &found) != 0) {
      return L"unknown server: " + endpoint.host;
    }
    // Tries the resolved addresses, IPv6 or IPv4, in the order given until one connects. The
    // time-out applies to each attempt, so a host with two dead addresses can take twice as long.
    for (ADDRINFOW* address = found; address && socket_ == INVALID_SOCKET; address = address->ai_next) {
      SOCKET s = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      if (ConnectWithin(s, address->ai_addr, static_cast<int>(address->ai_addrlen), endpoint.timeout)) {
        socket_ = s;
      } else {
        closesocket(s);
      }
    }
    FreeAddrInfoW(found);
    if (socket_ == INVALID_SOCKET) return L"cannot connect to " + where;
    // Windows takes these two options as a DWORD of milliseconds, not as a timeval.
    const DWORD ms = static_cast<DWORD>(endpoint.timeout) * 1000;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
    return L"";
  }

  // send may accept only part of the data, so the loop goes on with the rest. The 65536 cap also
  // keeps the length within an int.
  bool Send(std::string_view data) {
    while (!data.empty()) {
      const int sent = send(socket_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 65536)), 0);
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
  // Many callers ignore the result: after a lost connection the next read fails and reports the
  // missing answer.
  bool SendLine(std::string_view line) { return Send(std::string(line) + "\r\n"); }

  // One line without its CR LF; false on a closed connection, a time-out or an endless line.
  bool ReadLine(std::string& line) {
    // Looks in the buffer before touching the socket, because one recv may bring several lines. If
    // "250-A\r\n250 B\r\n" arrives at once, the first call returns "250-A" and the second returns
    // "250 B" without waiting.
    for (;;) {
      const size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
      }
      // Checked only when no complete line was found. One more chunk may follow at exactly 4096
      // bytes, so the buffer stays within 5120.
      if (buffer_.size() > kMaxLine) return false;
      char chunk[1024];
      const int got = recv(socket_, chunk, sizeof(chunk), 0);
      // 0 means that the server closed the connection; a negative value is an error or the receive
      // time-out.
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

 private:
  // A blocking connect has no time-out of its own, so the socket is made non-blocking for the
  // attempt and select does the waiting. The caller closes the socket when this returns false.
  static bool ConnectWithin(SOCKET s, const sockaddr* address, int length, int timeout) {
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    if (connect(s, address, length) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit{timeout, 0};
    // select gives 0 on a time-out. Windows reports a refused connect in the exception set, not
    // the writable one, so a count of 1 alone doesn't prove success.
    if (select(0, nullptr, &writable, &failed, &limit) != 1 || !FD_ISSET(s, &writable)) return false;
    int error = 0;
    int size = sizeof(error);
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    // Back to blocking mode, since the later send and recv calls rely on waiting up to their
    // time-outs.
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
    return error == 0;
  }

  SOCKET socket_ = INVALID_SOCKET;
  // Bytes received but not yet returned as lines; they carry over from one ReadLine to the next.
  std::string buffer_;
};

struct Reply {
  int code = 0;      // 0 when no answer came
  std::string last;  // the last line, as the server sent it
  std::vector<std::string> lines;
};

Reply ReadSmtpReply(Connection& connection) {
  Reply reply;
  std::string line;
  for (int i = 0; i < kMaxReplyLines && connection.ReadLine(line); ++i) {
    reply.lines.push_back(line);
    // In a multi-line reply a hyphen after the code means that more follows: "250-SIZE" continues,
    // while "250 OK" or a bare "250" ends it. Lines shorter than a code are passed over.
    if (line.size() < 3 || (line.size() > 3 && line[3] == '-')) continue;  // a continued reply
    reply.code = std::atoi(line.substr(0, 3).c_str());
    reply.last = line;
    return reply;
  }
  // Reached when the connection fails or the line limit runs out. The code is still 0, which
  // Failure reports as no answer, even if some lines were collected.
  return reply;
}

// Puts the step before the server's own words, as in "RCPT TO: 550 no such user".
std::wstring Failure(const wchar_t* step, const Reply& reply) {
  if (reply.code == 0) return std::wstring(step) + L": no answer from the server";
  return std::wstring(step) + L": " + Wide(reply.last);
}

// CRAM-MD5's answer: the HMAC-MD5 of the challenge under the password, in lower-case hex.
std::string HmacMd5Hex(const std::string& key, const std::string& message) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // The HMAC flag makes BCryptCreateHash take the password as the key; without it the result would
  // be a plain MD5 hash.
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
    return {};
  }
  // Stays empty if a hash step fails, which Authenticate treats as an unusable challenge.
  std::string hex;
  BCRYPT_HASH_HANDLE hash = nullptr;
  UCHAR digest[16];
  if (BCryptCreateHash(algorithm, &hash, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(key.data())),
                       static_cast<ULONG>(key.size()), 0) == 0) {
    if (BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(message.data())),
                       static_cast<ULONG>(message.size()), 0) == 0 &&
        BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0) {
      // Two hex digits and the terminator; %02x keeps the leading zero, so byte 10 becomes "0a".
      char two[3];
      for (UCHAR b : digest) {
        std::snprintf(two, sizeof(two), "%02x", b);
        hex += two;
      }
    }
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return hex;
}

// Runs one login exchange. The method name is matched without regard to case, and a missing one
// ends as unknown before anything is sent. Each branch sends its last message without reading the
// answer, because the shared check at the end does that.
std::wstring Authenticate(Connection& c, const std::wstring& method, const std::string& user,
                          const std::string& password) {
  std::wstring upper = method;
  for (wchar_t& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
  Reply reply;
  if (upper == L"LOGIN") {
    c.SendLine("AUTH LOGIN");
    // 334 is the server's request for the next piece: first the user name, then the password.
    if ((reply = ReadSmtpReply(c)).code != 334) return Failure(L"AUTH LOGIN", reply);
    c.SendLine(Base64(user));
    if ((reply = ReadSmtpReply(c)).code != 334) return Failure(L"AUTH LOGIN", reply);
    c.SendLine(Base64(password));
  } else if (upper == L"PLAIN") {
    // The fields are an empty authorization identity, the user and the password, parted by null
    // bytes. These are built with std::string(1, '\0') because a "\0" literal would count as an
    // empty string.
    c.SendLine("AUTH PLAIN " + Base64(std::string(1, '\0') + user + std::string(1, '\0') + password));
  } else if (upper == L"CRAM-MD5") {
    c.SendLine("AUTH CRAM-MD5");
    if ((reply = ReadSmtpReply(c)).code != 334) return Failure(L"AUTH CRAM-MD5", reply);
    // Skips the code and the space, "334 ", to reach the Base64 challenge.
    const std::string challenge = FromBase64(reply.last.size() > 4 ? reply.last.substr(4) : "");
    const std::string digest = HmacMd5Hex(password, challenge);
    if (challenge.empty() || digest.empty()) return L"AUTH CRAM-MD5: the server's challenge is not usable";
    c.SendLine(Base64(user + " " + digest));
  } else {
    return L"unknown authentication method: \"" + method + L"\"";
  }
  if ((reply = ReadSmtpReply(c)).code != 235) return Failure((L"AUTH " + upper).c_str(), reply);
  return L"";
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof(name)) != 0 || name[0] == '\0') return "localhost";
  return name;
}

// A header value as encoded-words of at most 75 characters each, split between characters.
std::string EncodedWords(const std::wstring& text) {
  bool plain = true;
  for (wchar_t c : text) plain = plain && c >= 0x20 && c < 0x7F;
  // Short printable ASCII goes out as it is. Text that contains "=?" is encoded even so, since a
  // mail reader could take it for an encoded-word.
  if (plain && text.size() <= 70 && text.find(L"=?") == std::wstring::npos) return Utf8(text);
  std::string result;
  std::string chunk;
  const std::string bytes = Utf8(text);
  // Fills words with whole characters, never cutting one in two; bytes of the form 10xxxxxx belong
  // to the character before them. Sixteen 3-byte characters make 48 bytes: 15 go into the first
  // word and the last into a second.
  for (size_t i = 0; i < bytes.size();) {
    size_t width = 1;  // one whole UTF-8 character
    while (i + width < bytes.size() && (static_cast<uint8_t>(bytes[i + width]) & 0xC0) == 0x80) ++width;
    if (chunk.size() + width > 45) {  // 45 bytes make 60 Base64 characters: 75 with the frame
      // Words after the first begin with CR LF and a space, which continues the same header on a
      // new line.
      result += (result.empty() ? "" : "\r\n ") + ("=?UTF-8?B?" + Base64(chunk) + "?=");
      chunk.clear();
    }
    chunk.append(bytes, i, width);
    i += width;
  }
  if (!chunk.empty() || result.empty()) {
    result += (result.empty() ? "" : "\r\n ") + ("=?UTF-8?B?" + Base64(chunk) + "?=");
  }
  return result;
}

// Day and month names come from fixed English tables because the mail format requires them
// whatever the system's language.
std::string DateHeader() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME now;
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  // Windows gives the bias as minutes to add to local time to reach UTC, while the header wants
  // the offset from UTC, hence the sign change. A bias of -540 gives 540 and prints "+0900"; 300
  // gives -300 and prints "-0500".
  const LONG east = -bias;
  char text[64];
  // wMonth counts from 1, so adding 11 modulo 12 turns January into index 0 and December into 11.
  std::snprintf(text, sizeof(text), "%s, %02u %s %04u %02u:%02u:%02u %c%02ld%02ld", kDays[now.wDayOfWeek % 7], now.wDay,
                kMonths[(now.wMonth + 11) % 12], now.wYear, now.wHour, now.wMinute, now.wSecond, east < 0 ? '-' : '+',
                labs(east) / 60, labs(east) % 60);
  return text;
}

std::string Joined(const std::vector<std::wstring>& addresses) {
  std::string result;
  for (const auto& address : addresses) result += (result.empty() ? "" : ", ") + Utf8(address);
  return result;
}

}  // namespace

std::string BuildMessage(const std::wstring& from, const std::vector<std::wstring>& to, const std::wstring& subject,
                         const std::wstring& body) {
  // The body in canonical CR LF form, then Base64 in lines of 76 characters.
  std::wstring canonical;
  // Only a line feed without a carriage return before it gets one: "a\nb\r\nc" becomes
  // "a\r\nb\r\nc".
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == L'\n' && (i == 0 || body[i - 1] != L'\r')) canonical += L'\r';
    canonical += body[i];
  }
  const std::string encoded = Base64(Utf8(canonical));
  std::string message;
  message += "Date: " + DateHeader() + "\r\n";
  message += "From: " + Utf8(from) + "\r\n";
  message += "To: " + Joined(to) + "\r\n";
  message += "Subject: " + EncodedWords(subject) + "\r\n";
  char id[96];
  std::snprintf(id, sizeof(id), "<%lu.%lu.%lu@%s>", GetTickCount(), GetCurrentProcessId(),
                static_cast<unsigned long>(GetCurrentThreadId()), HostName().c_str());
  message += std::string("Message-ID: ") + id + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  // The second CR LF is the blank line that ends the headers.
  message += "Content-Transfer-Encoding: base64\r\n\r\n";
  for (size_t i = 0; i < encoded.size(); i += 76) message += encoded.substr(i, 76) + "\r\n";
  return message;
}

// Returns "" once the server has accepted the message, otherwise the reason. The sender is
// "address", optionally followed by a tab and "user:password", then a tab and the login method.
// Addresses are checked before the network is touched, so bad input costs no connection.
std::wstring SendMail(const std::wstring& server, const std::wstring& to, const std::wstring& sender,
                      const std::wstring& subject, const std::wstring& body) {
  Endpoint endpoint;
  if (std::wstring failure = ParseEndpoint(server, 25, endpoint); !failure.empty()) return failure;

  const std::vector<std::wstring> senderParts = Split(sender, L"\t");
  const std::wstring from = Trim(senderParts[0]);
  if (from.empty()) return L"no sender address given";
  std::vector<std::wstring> recipients;
  for (const auto& part : Split(to, L",;")) {
    // Empty entries are dropped, so a trailing comma or semicolon does no harm.
    if (std::wstring address = Trim(part); !address.empty()) recipients.push_back(address);
  }
  if (recipients.empty()) return L"no recipient given";

  WinsockScope winsock;
  if (!winsock.Ok()) return L"network not available";
  Connection c;
  if (std::wstring failure = c.Open(endpoint); !failure.empty()) return failure;

  Reply reply = ReadSmtpReply(c);
  if (reply.code != 220) return Failure(L"connect", reply);
  c.SendLine("EHLO " + HostName());
  // A server that doesn't know EHLO gets the older HELO; only a refusal of both ends the call.
  if ((reply = ReadSmtpReply(c)).code != 250) {
    c.SendLine("HELO " + HostName());
    if ((reply = ReadSmtpReply(c)).code != 250) return Failure(L"HELO", reply);
  }
  if (senderParts.size() > 1) {
    const std::wstring& credentials = senderParts[1];
    // Splits at the first colon, so a password may contain colons itself. Without one the whole
    // text is the user name and the password is empty.
    const size_t colon = credentials.find(L':');
    const std::wstring user = credentials.substr(0, colon);
    const std::wstring password = colon == std::wstring::npos ? L"" : credentials.substr(colon + 1);
    const std::wstring method = senderParts.size() > 2 ? senderParts[2] : L"";
    if (std::wstring failure = Authenticate(c, method, Utf8(user), Utf8(password)); !failure.empty()) {
      return failure;
    }
  }
  c.SendLine("MAIL FROM:<" + Utf8(from) + ">");
  if ((reply = ReadSmtpReply(c)).code != 250) return Failure(L"MAIL FROM", reply);
  for (const auto& recipient : recipients) {
    c.SendLine("RCPT TO:<" + Utf8(recipient) + ">");
    // 251 means that the server will forward the mail, which also counts as accepted. One refused
    // recipient ends the call before DATA, so nobody gets the message.
    if ((reply = ReadSmtpReply(c)).code != 250 && reply.code != 251) return Failure(L"RCPT TO", reply);
  }
  c.SendLine("DATA");
  if ((reply = ReadSmtpReply(c)).code != 354) return Failure(L"DATA", reply);

  std::string message = BuildMessage(from, recipients, subject, body);
  std::string stuffed;  // a line that begins with "." gets a second one
  for (size_t start = 0; start < message.size();) {
    // A line holding a single dot ends the message in SMTP, and the receiver strips the extra dot
    // again.
    if (message[start] == '.') stuffed += '.';
    const size_t end = message.find("\r\n", start);
    const size_t next = end == std::string::npos ? message.size() : end + 2;
    stuffed.append(message, start, next - start);
    start = next;
  }
  // The message already ends in CR LF, so this dot stands on a line of its own and closes the
  // data.
  if (!c.Send(stuffed + ".\r\n")) return L"DATA: the connection was lost";
  if ((reply = ReadSmtpReply(c)).code != 250) return Failure(L"DATA", reply);
  // The 250 above has settled the delivery, so the answer to QUIT is read but not judged.
  c.SendLine("QUIT");
  ReadSmtpReply(c);
  return L"";
}

// Logs in and returns the text of the STAT answer through answer; the return value is "" or the
// reason for a failure. The command must be exactly "STAT" in capitals. On failure answer stays
// empty.
std::wstring PopCommand(const std::wstring& server, const std::wstring& user, const std::wstring& password,
                        const std::wstring& command, std::wstring& answer) {
  answer.clear();
  if (command != L"STAT") return L"unsupported command: " + command;
  Endpoint endpoint;
  if (std::wstring failure = ParseEndpoint(server, 110, endpoint); !failure.empty()) return failure;
  WinsockScope winsock;
  if (!winsock.Ok()) return L"network not available";
  Connection c;
  if (std::wstring failure = c.Open(endpoint); !failure.empty()) return failure;

  // Each step: send (but not for the greeting), then expect "+OK".
  std::string line;
  // Leaves the server's line in the shared variable, so after the last step it holds the STAT
  // answer.
  const auto step = [&](const wchar_t* name, const std::string& send) -> std::wstring {
    if (!send.empty() && !c.SendLine(send)) return std::wstring(name) + L": the connection was lost";
    if (!c.ReadLine(line)) return std::wstring(name) + L": no answer from the server";
    // Searching backwards from position 0 matches only at the start of the line.
    if (line.rfind("+OK", 0) != 0) return std::wstring(name) + L": " + Wide(line);
    return L"";
  };
  for (const auto& [name, send] : {std::pair<const wchar_t*, std::string>{L"connect", ""},
                                   {L"USER", "USER " + Utf8(user)},
                                   {L"PASS", "PASS " + Utf8(password)},
                                   {L"STAT", "STAT"}}) {
    if (std::wstring failure = step(name, send); !failure.empty()) return failure;
  }
  // Drops "+OK " in front: "+OK 2 320" gives "2 320", and a bare "+OK" gives "". This must come
  // before the QUIT exchange, which overwrites the line.
  answer = Wide(line.size() > 4 ? line.substr(4) : "");
  c.SendLine("QUIT");
  c.ReadLine(line);
  return L"";
}

}  // namespace basp21
