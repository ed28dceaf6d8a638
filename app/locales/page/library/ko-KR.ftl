# Texts of the chart library.

multi-export-title = 내보낼 위치 선택
exported = 내보냈습니다

label = 라이브러리
local = 로컬
popular = 인기
multi-select-all = 모두 선택
multi-select-invert = 선택 반전
multi-select-status = { $count }개 선택됨
order-by = 정렬: { $order }
order-desc = 내림차순
order-asc = 오름차순
multi-export = 내보내기
multi-create-fav = 즐겨찾기 만들기
multi-manage-fav = 즐겨찾기 관리
multi-delete = 삭제
multi-exporting = 내보내는 중 ({ $current } / { $total })
page = 페이지: { $current } / { $total }
prev-page = 이전
next-page = 다음
offline-mode = 오프라인 모드에서는 모든 온라인 기능이 꺼집니다(설정).
must-login = 온라인 채보를 보려면 로그인하세요.
failed-to-load-online = 온라인 채보를 불러오지 못했습니다.
multi-deleted = 삭제됨
multi-delete-confirm = 채보 { $count }개를 삭제할까요? 이 작업은 되돌릴 수 없습니다.
order-updated = 순서를 바꿨습니다
order-update-failed-sort = 순서는 기본 정렬에서만 바꿀 수 있습니다.
fav-created = 즐겨찾기를 만들었습니다
multi-added-to-fav = 즐겨찾기에 추가했습니다
multi-removed-from-fav = 즐겨찾기에서 뺐습니다
fav-synced = 즐겨찾기를 동기화했습니다
fav-sync-failed = 즐겨찾기를 동기화하지 못했습니다.
multi-export-no-file = 내보내기 전에 모든 채보를 다운로드하세요. 없는 채보: { $charts }
name-empty = 이름을 입력하세요
sync-to-cloud = 클라우드에 동기화
sync-outdated = 마지막 동기화 이후 다른 기기에서 클라우드 데이터가 바뀌었습니다. 그래도 동기화할까요? (클라우드 데이터 덮어쓰기)
