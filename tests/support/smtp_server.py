"""A throwaway SMTP server for tests: aiosmtpd on 127.0.0.1 with a port of the system's choice.

It announces its port on descriptor 3 once it listens, and stores every message it accepts in the
folder as <n>.eml (the bytes as received) beside <n>.json (the envelope), each written whole before it
appears under its name.
"""
import argparse
import asyncio
import base64
import json
import os
import ssl

from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword

REFUSED = "535 5.7.8 Username and Password not accepted"


class Handler:
    def __init__(self, options):
        self.options = options
        self.count = 0

    async def auth_XOAUTH2(self, server, args):
        if len(args) < 2:
            response = await server.challenge_auth("", encode_to_b64=False)
            if response is MISSING:
                return AuthResult(success=False, handled=True)
        else:
            try:
                response = base64.b64decode(args[1], validate=True)
            except ValueError:
                return AuthResult(success=False, handled=False, message="501 5.5.2 Can't decode base64")
        answer = response.decode(errors="replace")
        expected = "user=%s\x01auth=Bearer %s\x01\x01" % (self.options.user, self.options.token)
        if self.options.token and answer == expected:
            return AuthResult(success=True, auth_data=self.options.user)
        return AuthResult(success=False, handled=False, message=REFUSED)

    def authenticate(self, server, session, envelope, mechanism, data):
        good = isinstance(data, LoginPassword) and self.options.password and \
            data.login.decode() == self.options.user and data.password.decode() == self.options.password
        return AuthResult(success=bool(good), handled=False, message=None if good else REFUSED)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = os.path.join(self.options.folder, str(self.count))
        envelope_text = json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos})
        for suffix, data in ((".json", envelope_text.encode()), (".eml", envelope.original_content)):
            with open(name + suffix + ".part", "wb") as stored:
                stored.write(data)
            os.rename(name + suffix + ".part", name + suffix)
        return "250 2.0.0 Stored"


def tls_context(options):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--mode", choices=["starttls", "implicit", "plain"], required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", default="")
    parser.add_argument("--token", default="")
    options = parser.parse_args()
    handler = Handler(options)

    def protocol():
        return SMTP(handler, hostname="localhost", authenticator=handler.authenticate, auth_required=True,
                    tls_context=tls_context(options) if options.mode == "starttls" else None,
                    require_starttls=options.mode == "starttls",
                    auth_require_tls=options.mode == "starttls")

    async def serve():
        implicit = tls_context(options) if options.mode == "implicit" else None
        server = await asyncio.get_running_loop().create_server(protocol, "127.0.0.1", 0, ssl=implicit)
        os.write(3, b"%d\n" % server.sockets[0].getsockname()[1])
        await server.serve_forever()

    asyncio.run(serve())


main()
