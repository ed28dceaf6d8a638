# 설정 페이지
label = 설정
general = 일반
audio = 오디오
chart = 채보
debug = 디버그
about = 정보
log-exporting = 로그를 내보내는 중…
item-lang = 언어
item-fullscreen = 전체 화면
item-vsync = 수직 동기화
item-vsync-sub = 다시 시작한 뒤 적용
vsync-auto = 자동
item-resolution = 창 해상도
item-resolution-sub = 창 모드; 자동 = 기본 크기
resolution-auto = 자동
item-high-dpi = 고해상도 DPI 렌더링
item-high-dpi-sub = 다시 시작한 뒤 적용; HiDPI 디스플레이에서 더 선명함
item-monitor = 모니터
item-monitor-sub = 저장되는 설정; 전체 화면은 주 모니터를 사용
item-monitor-primary = 주 모니터
item-keep-awake = 플레이 중 화면 켜 두기
item-keep-awake-sub = 플레이 중 절전과 화면 보호기를 막습니다
item-focus-assist = 집중 지원 설정
item-focus-assist-sub = Windows는 전체 화면 게임에서 알림을 숨깁니다; 시스템 설정을 엽니다
item-focus-assist-btn = 설정 열기
item-offline = 오프라인 모드
item-offline-sub = 모든 온라인 기능을 끕니다.
item-offline-sub-zuvo = 온라인 채보와 순위표를 건너뜁니다; 점수는 업로드되지 않습니다.
item-server-status = 서버 상태
item-server-status-sub = 브라우저에서 서버 상태 페이지를 엽니다.
check-status = 열기
item-mp = 멀티플레이
item-mp-sub = 멀티플레이 기능을 켭니다.
item-mp-addr = 멀티플레이 서버
item-mp-addr-sub = 사용자 지정 멀티플레이 서버에 연결합니다.
item-mp-addr-invalid = 서버 주소가 올바르지 않습니다.
item-prefer-reduced-motion = 동작 줄이기
item-prefer-reduced-motion-sub = 애니메이션과 시각 효과를 줄입니다
item-lowq = 저해상도 모드
item-lowq-sub = UI 품질을 낮춰 성능을 높입니다.
item-clear-cache = 캐시 지우기
item-cache-size-loading = 불러오는 중…
item-cache-size = 캐시 크기: { $size }
item-clear-cache-btn = 지우기
item-cache-cleared = 캐시를 지웠습니다
item-insecure = 안전하지 않은 연결
item-insecure-sub = 오래된 기기에서도 온라인 기능을 쓸 수 있게 합니다.
item-enable-rilo = Rilo 사용
item-enable-rilo-sub = Rilo 게이트웨이로 네트워크를 더 안정적으로 만듭니다.
item-rilo-gateway = Rilo 게이트웨이
item-rilo-gateway-sub = 사용자 지정 Rilo 게이트웨이 주소를 씁니다.
item-rilo-gateway-invalid = 게이트웨이 주소가 올바르지 않습니다.
item-auto-update = 업데이트 자동 다운로드
item-auto-update-sub = 업데이트를 직접 내려받아 설치합니다; 끄면 브라우저에서 다운로드 페이지가 열립니다
item-discord = Discord Rich Presence
item-discord-sub = 현재 채보를 Discord 상태에 표시합니다 (Discord 데스크톱 앱이 실행 중이어야 함)
item-discord-id = Discord 앱 ID
item-discord-id-sub = Discord 개발자 포털의 애플리케이션 ID
item-discord-id-unset = 설정 안 됨
item-discord-id-invalid = Discord 앱 ID가 올바르지 않습니다 (17-20자리)
item-adjust = 자동 타이밍 조정
item-adjust-sub = 오디오와 채보의 오프셋을 동적으로 조정합니다.
item-music = 음악 볼륨
item-sfx = 효과음 볼륨
item-bgm = BGM 볼륨
item-cali = 오프셋 조정
load-cali-failed = 보정용 오디오를 불러오지 못했습니다.
item-preferred-sample-rate = 선호 샘플 레이트
preferred-sample-rate-default = 시스템 기본값
item-audio-mode = 오디오 모드
item-audio-mode-sub = 지연 프리셋; 아래에서 지정한 레이트/버퍼가 우선합니다
audio-mode-default = 기본
audio-mode-low-latency = 저지연
audio-mode-balanced = 균형
audio-mode-high-quality = 고음질
item-audio-buffer-size = 오디오 버퍼 크기
item-audio-device = 출력 장치
item-audio-device-sub = 저장되는 설정; 재생은 시스템 기본 장치를 씁니다
item-audio-device-system = 시스템 기본값
item-audio-stream = 오디오 스트림 (요청 · 측정된 지연)
item-show-acc = 실시간 정확도
item-ap-fc-indicator = AP/FC 표시
item-ap-fc-indicator-sub = 판정선 색으로 AP/FC 상태를 나타냅니다.
item-show-avg-fps = 평균 FPS 표시
item-show-avg-fps-sub = 결과 화면에 평균 FPS를 표시합니다.
item-dc-pause = 두 번 탭하여 일시 정지
item-dhint = 동시 치기 힌트
item-dhint-sub = 동시에 쳐야 하는 노트를 강조합니다.
item-opt = 채보 최적화
item-opt-sub = 플레이 중 성능을 크게 높입니다. (이상한 동작이 생기면 끄세요.)
item-use-keyboard = 키보드 사용
item-use-keyboard-sub = 키보드로 플레이합니다. 켜면 점수를 업로드할 수 없습니다.
item-key-preset = 키보드 키
item-key-preset-sub = 키보드 모드에서 타격으로 치는 키
key-preset-any = 아무 키
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = 고스팅 경고
item-ghost-warning-sub = 결과 화면에서 할당되지 않은/유령 키 입력을 경고합니다
item-raw-input = 키보드 직접 읽기 (1 kHz)
item-raw-input-sub = X 서버에서 1 kHz로 키보드를 직접 읽어 타격 지연을 줄입니다
item-gamepad = 게임패드 (evdev)
item-gamepad-sub = Xbox 컨트롤러를 타격 키로 씁니다; 키보드 모드가 필요합니다
item-speed = 속도
item-note-size = 노트 크기
item-chart-debug = 판정선 ID 표시
item-chart-debug-sub = 판정선의 ID와 방향을 표시합니다.
item-touch-debug = 터치 위치 표시
item-touch-debug-sub = 사용자의 터치 위치를 표시합니다.
item-export-logs = 로그 내보내기
item-export-logs-sub = 최근 7일의 로그를 피드백용 ZIP 파일로 내보냅니다.
item-export-logs-button = 내보내기
item-open-logs-folder = 로그 폴더
item-open-logs-folder-btn = 열기
item-explorer-integration = 탐색기 통합
item-explorer-integration-sub = tarvo:// 링크와 .zip 파일의 'Tarvo로 가져오기' (사용자별)
item-explorer-register = 등록
item-explorer-unregister = 등록 해제
item-explorer-integration-failed = 탐색기 통합을 변경하지 못했습니다
log-export-failed = 로그를 내보내지 못했습니다
about-content =
    Tarvo v{ $version }

    Tarvo는 Velkoni에서 영감을 받은, 커뮤니티가 이끄는 비상업 리듬 게임입니다.

    Tarvo는 플레이어가 운영하는 비공식 프로젝트이며, Velkoni를 만드는 회사나 그 공식 팀과 라이선스, 제휴, 운영 관계가 전혀 없습니다.

    BiliBili 계정: { $bilibili }
    QQ 길드: { $qq }
    Discord 서버: { $discord }

    최신 소식과 도움을 받으려면 QQ 길드나 Discord 서버에 참여하기를 권합니다.

    스태프 목록 (사전순)
    개발
    { $development }

    운영
    { $operations }

    문서
    { $documentation }

    아트
    { $art }

    음악
    { $music }

    오디오
    { $audio }

    커뮤니티 관리
    { $community }

    현지화
    { $localization }

    그리고 많은 자원봉사 채보 검수자 여러분. 전체 목록은 { $staff_url } 에서 볼 수 있습니다.
