"""A stand-in web browser for the browser authorisation: installed as xdg-open, it loads the provider's
page like a browser and, as the user's consent would, follows the redirect to the loopback address.

Usage: stand_in_browser.py <folder> <address>. <folder>/mode says how the user answers: "grant",
"grant after a silent connection" (a connection opened ahead and left silent, as browsers do), "wrong state",
"deny" or "ignore". <folder>/ca is the CA file that the provider's page is trusted with.
The loopback page's body is written to <folder>/page, the redirect's target to <folder>/redirect.
"""
import os
import socket
import ssl
import sys
import urllib.parse
import urllib.request


def write(folder, name, text):
    with open(os.path.join(folder, name + ".part"), "w") as stored:
        stored.write(text)
    os.rename(os.path.join(folder, name + ".part"), os.path.join(folder, name))


def main():
    folder, address = sys.argv[1], sys.argv[2]
    with open(os.path.join(folder, "mode")) as f:
        mode = f.read().strip()
    with open(os.path.join(folder, "ca")) as f:
        ca = f.read().strip()
    https = urllib.request.build_opener(urllib.request.ProxyHandler({}),
                                        urllib.request.HTTPSHandler(context=ssl.create_default_context(cafile=ca)))
    https.open(address).read()
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(address).query)
    if mode == "ignore":
        return
    state = query["state"][0]
    granted = {"code": "4/granted-code", "state": state, "scope": "https://mail.google.com/"}
    answers = {
        "grant": granted,
        "grant after a silent connection": granted,
        "wrong state": {"code": "4/granted-code", "state": "forged"},
        "deny": {"error": "access_denied", "state": state},
    }
    redirect = query["redirect_uri"][0] + "/?" + urllib.parse.urlencode(answers[mode])
    if mode == "grant after a silent connection":
        silent = socket.create_connection(("127.0.0.1", urllib.parse.urlsplit(redirect).port))
    write(folder, "redirect", redirect)
    plain = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    write(folder, "page", plain.open(redirect).read().decode())


main()
