# Texts of the resource-pack page.

label = 리소스 팩
default = 기본값
load-failed = 리소스 팩을 불러오지 못했습니다.
info = 정보
info-content =
    이름: { $name }
    제작자: { $author }
    설명: { $desc }
export = 내보내기
cant-delete-builtin = 내장 리소스 팩은 삭제할 수 없습니다.
deleted = 삭제되었습니다.
