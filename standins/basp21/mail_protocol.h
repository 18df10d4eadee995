// The mail component stand-in's network side: SMTP delivery with optional authentication, a POP3
// login with STAT, and a MIME message a real mail client would send (UTF-8, encoded-words, Base64).
#pragma once

#include <string>
#include <vector>

namespace basp21 {

// `server`: "host[:port[:timeout seconds]]" (port 25, time-out 120 when left out or 0).
// `sender`: "address", or "address TAB user:password TAB method" (LOGIN, PLAIN or CRAM-MD5).
// `to`: one or more addresses separated by "," or ";".
// Returns "" when the server accepted the mail, otherwise a failure text (never the password).
std::wstring SendMail(const std::wstring& server, const std::wstring& to, const std::wstring& sender,
                      const std::wstring& subject, const std::wstring& body);

// Logs in at "host[:port[:timeout seconds]]" (port 110) and runs `command` (only "STAT" is known).
// Returns "" and the server's answer in `answer`, or a failure text.
std::wstring PopCommand(const std::wstring& server, const std::wstring& user, const std::wstring& password,
                        const std::wstring& command, std::wstring& answer);

// The whole message (headers and body) with CR LF line ends, before dot-stuffing.
std::string BuildMessage(const std::wstring& from, const std::vector<std::wstring>& to, const std::wstring& subject,
                         const std::wstring& body);

}  // namespace basp21
