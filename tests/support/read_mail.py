"""Prints what a mail says as Python's email package reads it, one fact a line, for tests to compare:
the headers From, To, Subject, Date and Message-Id as they decode, then every leaf part as
"part <content type> <file name or -> <sha256 of the decoded content>".
"""
import email
import email.policy
import hashlib
import sys

with open(sys.argv[1], "rb") as stored:
    mail = email.message_from_binary_file(stored, policy=email.policy.default)
for name in ("From", "To", "Subject", "Date", "Message-Id"):
    print("%s: %s" % (name, mail[name]))
for part in mail.walk():
    if not part.is_multipart():
        content = part.get_payload(decode=True) or b""
        print("part %s %s %s" % (part.get_content_type(), part.get_filename() or "-",
                                 hashlib.sha256(content).hexdigest()))
