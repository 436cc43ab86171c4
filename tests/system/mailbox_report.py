#!/usr/bin/python3
"""Reads Varnolt's folders of a mailbox with imaplib and email, independently of Varnolt's own code.

mailbox_report.py HOST PORT USER PASSWORD count
    one line per folder: "<count> <folder>"
mailbox_report.py HOST PORT USER PASSWORD records
    per mail a line "mail <folder>", then "<field> <base64 value>" lines: subject, date, from, to, flags,
    html, and per attachment "attachment <base64 name> <size> <seconds>" (seconds as mpg123 decodes it)
mailbox_report.py HOST PORT USER PASSWORD summary OUTDIR
    a readable summary; the first chat mail is written to OUTDIR as chat.eml and chat.html
"""
import base64
import email
import html
import imaplib
import os
import subprocess
import sys
import tempfile
import wave
from email import policy

FOLDERS = ("Skype chats", "Skype calls")


def mp3_seconds(data):
    """Decodes with mpg123 to a WAV file and measures it."""
    with tempfile.TemporaryDirectory() as folder:
        mp3 = os.path.join(folder, "a.mp3")
        wav = os.path.join(folder, "a.wav")
        with open(mp3, "wb") as file:
            file.write(data)
        subprocess.run(["mpg123", "-q", "-w", wav, mp3], check=True)
        with wave.open(wav) as decoded:
            return decoded.getnframes() / decoded.getframerate()


def mails(imap, folder):
    """(mail, flags) of every mail in the folder, in the server's order; nothing for a missing folder."""
    status, _ = imap.select('"%s"' % folder, readonly=True)
    if status != "OK":
        return []
    found = []
    for number in imap.search(None, "ALL")[1][0].split():
        answer = imap.fetch(number, "(FLAGS BODY.PEEK[])")[1][0]
        flags = " ".join(flag.decode() for flag in imaplib.ParseFlags(answer[0]))
        found.append((email.message_from_bytes(answer[1], policy=policy.default), flags))
    return found


def attachments(mail):
    for part in mail.iter_attachments():
        data = part.get_payload(decode=True)
        yield part.get_filename() or "", data, mp3_seconds(data) if part.get_content_type() == "audio/mpeg" else 0


def html_of(mail):
    body = mail.get_body(("html",))
    return body.get_content() if body else ""


def transcript_of(mail):
    """The lines of a call mail's transcript block, as the mail program shows them; none without one."""
    text = html_of(mail)
    start = text.find("<b>Transcript:</b><br>")
    if start < 0:
        return []
    block = text[start + len("<b>Transcript:</b><br>"):text.index("</font>", start)]
    return [html.unescape(line) for line in block.split("<br>") if line]


def out(name, *values):
    print(name, *(base64.b64encode(value.encode()).decode() for value in values))


def records(imap):
    for folder in FOLDERS:
        for mail, flags in mails(imap, folder):
            print("mail", base64.b64encode(folder.encode()).decode())
            for field in ("subject", "date", "from", "to"):
                out(field, str(mail[field] or ""))
            out("flags", flags)
            out("html", html_of(mail))
            for name, data, seconds in attachments(mail):
                print("attachment", base64.b64encode(name.encode()).decode(), len(data), "%.2f" % seconds)


def summary(imap, outdir):
    first_chat = None
    for folder in FOLDERS:
        found = mails(imap, folder)
        print('Folder "%s": %d mail(s)' % (folder, len(found)))
        for mail, flags in found:
            print("  - %s" % mail["subject"])
            print("      date:         %s" % mail["date"])
            print("      from:         %s" % mail["from"])
            print("      to:           %s" % mail["to"])
            print("      flags:        %s" % (flags or "(none)"))
            for name, data, seconds in attachments(mail):
                print("      attachment:   %s, %d bytes, %.1f s of audio" % (name, len(data), seconds))
            for line in transcript_of(mail):
                print("      transcript:   %s" % line)
            if folder == "Skype chats" and first_chat is None:
                first_chat = mail
    if first_chat is not None:
        os.makedirs(outdir, exist_ok=True)
        with open(os.path.join(outdir, "chat.eml"), "wb") as file:
            file.write(first_chat.as_bytes())
        with open(os.path.join(outdir, "chat.html"), "w", encoding="utf-8") as file:
            file.write(html_of(first_chat))
        print("First chat mail: %s (open %s in a browser)" %
              (os.path.join(outdir, "chat.eml"), os.path.join(outdir, "chat.html")))


def main():
    host, port, user, password, mode = sys.argv[1:6]
    imap = imaplib.IMAP4(host, int(port))
    imap.login(user, password)
    if mode == "count":
        for folder in FOLDERS:
            print(len(mails(imap, folder)), folder)
    elif mode == "records":
        records(imap)
    else:
        summary(imap, sys.argv[6])
    imap.logout()


if __name__ == "__main__":
    main()
