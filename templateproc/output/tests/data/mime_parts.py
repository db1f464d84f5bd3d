# Reads an MHT file with Python's email package and prints what each leaf part holds as JSON:
# the message's type, then per part its type, transfer encoding, charset, location and content
# (text decoded, bytes as hex).
import email
import email.policy
import json
import sys

with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.compat32)
parts = []
for part in message.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b''
    charset = part.get_content_charset()
    parts.append({
        'type': part.get_content_type(),
        'encoding': (part.get('Content-Transfer-Encoding') or '').lower(),
        'charset': charset or '',
        'location': part.get('Content-Location') or '',
        'text': payload.decode(charset) if charset else '',
        'hex': '' if charset else payload.hex(),
    })
print(json.dumps({'type': message.get_content_type(), 'parts': parts}))
