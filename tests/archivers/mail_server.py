#!/usr/bin/python3
"""A small SMTP and POP3 server on the loopback address for the mail tests.

    mail_server.py <wine-run.sh> <test program> [test arguments...]

Starts both servers on free ports, runs the test program under Wine with TLWK_MAIL_SMTP_PORT,
TLWK_MAIL_POP_PORT and TLWK_MAIL_SPOOL (a Windows path) in its environment, and stops. For every
mail the server took it writes "smtp-<n>.txt" into the spool folder before it answers the end of
the data, and "pop-<n>.txt" for every POP3 session: UTF-8 lines "name=value" with backslash, CR
and LF escaped as \\\\, \\r and \\n. The test program reads them back.

Only the standard library; every wait is bounded, and the servers end with this script.
"""
import base64
import email
import email.policy
import hmac
import itertools
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

USERS = {"tlwk": "秘密pass"}
HOST = "127.0.0.1"
MAX_LINE = 8192
MAX_MESSAGE = 1 << 20
SESSION_TIMEOUT = 30
RUN_TIMEOUT = 240

spool = ""
sequence = itertools.count(1)
sequence_lock = threading.Lock()


def escape(value):
    return value.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def write_record(kind, fields):
    with sequence_lock:
        number = next(sequence)
    path = os.path.join(spool, f"{kind}-{number}.txt")
    text = "".join(f"{name}={escape(str(value))}\n" for name, value in fields.items())
    with open(path + ".tmp", "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


class LineHandler(socketserver.StreamRequestHandler):
    timeout = SESSION_TIMEOUT

    def send(self, line):
        self.wfile.write(line.encode("utf-8") + b"\r\n")
        self.wfile.flush()

    def read_line(self):
        data = self.rfile.readline(MAX_LINE)
        if not data or not data.endswith(b"\n"):
            raise EOFError
        return data.rstrip(b"\r\n")

    def read_text(self):
        return self.read_line().decode("utf-8", "replace")


def b64text(text):
    return base64.b64decode(text, validate=True).decode("utf-8")


class SmtpHandler(LineHandler):
    def handle(self):
        try:
            self.session()
        except (EOFError, OSError, ValueError):
            pass

    def session(self):
        self.auth, self.user = "none", ""
        self.mail_from, self.rcpts = None, []
        self.send(f"220 {HOST} ESMTP test server")
        while True:
            verb, _, argument = self.read_text().partition(" ")
            verb = verb.upper()
            if verb == "EHLO":
                self.send(f"250-{HOST}")
                self.send("250-AUTH LOGIN PLAIN CRAM-MD5")
                self.send("250 8BITMIME")
            elif verb == "HELO":
                self.send(f"250 {HOST}")
            elif verb == "AUTH":
                self.authenticate(argument)
            elif verb == "MAIL":
                match = re.fullmatch(r"(?i)FROM:<([^>]*)>.*", argument)
                if not match:
                    self.send("501 5.5.4 Syntax: MAIL FROM:<address>")
                    continue
                self.mail_from, self.rcpts = match.group(1), []
                self.send("250 2.1.0 OK")
            elif verb == "RCPT":
                match = re.fullmatch(r"(?i)TO:<([^>]*)>.*", argument)
                if not match or self.mail_from is None:
                    self.send("503 5.5.1 Bad sequence of commands")
                    continue
                self.rcpts.append(match.group(1))
                self.send("250 2.1.5 OK")
            elif verb == "DATA":
                if not self.rcpts:
                    self.send("503 5.5.1 No recipients")
                    continue
                self.send("354 End data with <CR><LF>.<CR><LF>")
                self.receive()
            elif verb in ("RSET", "NOOP"):
                self.mail_from, self.rcpts = None, []
                self.send("250 2.0.0 OK")
            elif verb == "QUIT":
                self.send("221 2.0.0 Bye")
                return
            else:
                self.send("502 5.5.2 Command not recognised")

    def authenticate(self, argument):
        method, _, initial = argument.partition(" ")
        method = method.upper()
        if method == "LOGIN":
            user = b64text(initial) if initial else self.ask("VXNlcm5hbWU6")
            password = self.ask("UGFzc3dvcmQ6")
            accepted = USERS.get(user) == password
        elif method == "PLAIN":
            parts = (b64text(initial) if initial else self.ask("")).split("\0")
            user, password = (parts[1], parts[2]) if len(parts) == 3 else ("", None)
            accepted = USERS.get(user) == password
        elif method == "CRAM-MD5":
            challenge = f"<{os.getpid()}.{time.time_ns()}@{HOST}>"
            user, _, digest = self.ask(base64.b64encode(challenge.encode()).decode()).rpartition(" ")
            expected = hmac.new(USERS.get(user, "\0").encode("utf-8"), challenge.encode(), "md5").hexdigest()
            accepted = user in USERS and digest.isascii() and hmac.compare_digest(digest, expected)
        else:
            self.send("504 5.5.4 Unrecognised authentication type")
            return
        if accepted:
            self.auth, self.user = method, user
            self.send("235 2.7.0 Authentication successful")
        else:
            self.send("535 5.7.8 Authentication credentials invalid")

    def ask(self, prompt):
        self.send(f"334 {prompt}")
        return b64text(self.read_text())

    def receive(self):
        lines = []
        size = 0
        while True:
            line = self.read_line()
            if line == b".":
                break
            if line.startswith(b"."):
                line = line[1:]
            size += len(line) + 2
            if size > MAX_MESSAGE:
                raise EOFError
            lines.append(line)
        raw = b"\r\n".join(lines) + b"\r\n"
        message = email.message_from_bytes(raw, policy=email.policy.default)
        write_record("smtp", {
            "auth": self.auth,
            "user": self.user,
            "mail_from": self.mail_from,
            "rcpt": ",".join(self.rcpts),
            "from": str(message["From"]),
            "to": str(message["To"]),
            "subject": str(message["Subject"]),
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset() or "",
            "body": message.get_content(),
            "raw_ascii": "1" if raw.isascii() else "0",
        })
        self.mail_from, self.rcpts = None, []
        self.send("250 2.0.0 Queued")


class PopHandler(LineHandler):
    def handle(self):
        user, logged_in, commands = "", False, []
        try:
            self.send("+OK POP3 test server ready")
            while True:
                verb, _, argument = self.read_text().partition(" ")
                verb = verb.upper()
                commands.append(verb)
                if verb == "USER":
                    user = argument
                    self.send("+OK")
                elif verb == "PASS":
                    logged_in = USERS.get(user) == argument
                    self.send("+OK logged in" if logged_in else "-ERR invalid login")
                elif verb == "STAT":
                    self.send("+OK 0 0" if logged_in else "-ERR not logged in")
                elif verb == "QUIT":
                    self.send("+OK bye")
                    return
                else:
                    self.send("-ERR unknown command")
        except (EOFError, OSError):
            pass
        finally:
            write_record("pop", {"user": user, "login": "1" if logged_in else "0", "commands": ",".join(commands)})


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def start(handler):
    server = Server((HOST, 0), handler)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    return server


def main():
    global spool
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, program, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    spool = tempfile.mkdtemp(prefix="tlwk-mail-")
    smtp, pop = start(SmtpHandler), start(PopHandler)
    try:
        env = dict(os.environ)
        env["TLWK_MAIL_SMTP_PORT"] = str(smtp.server_address[1])
        env["TLWK_MAIL_POP_PORT"] = str(pop.server_address[1])
        env["TLWK_MAIL_SPOOL"] = "Z:" + spool.replace("/", "\\") + "\\"  # Wine's Z: is the Unix root
        # The output goes to a file, not a pipe: a Wine process started on the way (the desktop)
        # may keep a pipe open long after the test program has ended.
        log_path = os.path.join(spool, "wine-output.txt")
        with open(log_path, "wb") as log:
            try:
                run = subprocess.run([wine_run, program, *arguments], env=env, stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                run = None
        with open(log_path, "rb") as log:
            output = log.read().decode("utf-8", "replace")
        if run is None:
            sys.stdout.write(output)
            print(f"The test program did not end within {RUN_TIMEOUT} s.")
            return 1
        sys.stdout.write(output)
        # Cases that skipped or a filter that matched nothing would pass without testing anything.
        passed = re.search(r"\[  PASSED  \] (\d+) test", output)
        if run.returncode == 0 and (not passed or int(passed.group(1)) == 0 or "[  SKIPPED ]" in output):
            print("The end-to-end mail cases did not run.")
            return 1
        return run.returncode
    finally:
        smtp.shutdown()
        pop.shutdown()
        smtp.server_close()
        pop.server_close()
        shutil.rmtree(spool, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
