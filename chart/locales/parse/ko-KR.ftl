unknown-note-type = 알 수 없는 노트 유형: { $type }.
json-parse-failed = 채보 JSON을 읽지 못했습니다.
