;;; editor_bench.el --- Emacs's part of bench/editor_bench.sh  -*- lexical-binding: t; -*-

;; Loaded after editors/tests/rcl-lsp-test.el, whose set-up it shares
;; (Debian's eglot activated, rcl-mode from editors/emacs): opens
;; $BENCH_FILE, connects eglot as `eglot-ensure' does (rcl-mode's entry in
;; `eglot-server-programs': rcl-language-server from PATH), types $BENCH_KEYS
;; keys, and appends to $BENCH_OUT one line per figure:
;;   open MS COUNT | key MS COUNT | timeout WHAT | fault WHAT
;; COUNT is the diagnostics flymake holds for the buffer then
;; (`flymake-diagnostics').  A batch Emacs is never idle, so what eglot's and
;; flymake's idle timers would do after a key is called at once: the change
;; sent, `flymake-start'.  A key is shown once the answer to a request sent
;; after the change has come: the server answers in order, after whatever
;; the change published, and eglot hands that to flymake as it reads it.

;;; Code:

(require 'eglot)
(require 'flymake)

(defvar editor-bench-timeout (string-to-number (getenv "BENCH_WAIT")))

(defun editor-bench-report (line)
  "Append LINE to $BENCH_OUT."
  (write-region (concat line "\n") nil (getenv "BENCH_OUT") t 'quiet))

(defun editor-bench-ms (start)
  "Milliseconds since START."
  (* 1000 (float-time (time-subtract nil start))))

(defun editor-bench-wait-for (condition)
  "Poll CONDITION every millisecond, reading the server; nil on a timeout."
  (let ((deadline (+ (float-time) editor-bench-timeout)))
    (while (and (not (funcall condition)) (< (float-time) deadline))
      (accept-process-output nil 0.001))
    (funcall condition)))

(defun editor-bench-key (typed)
  "Type TYPED at the start of the buffer; non-nil once it is shown."
  (let* ((answered nil)
         (done (lambda (&rest _) (setq answered t))))
    (goto-char (point-min))
    (execute-kbd-macro (kbd typed))
    (eglot--signal-textDocument/didChange)
    (flymake-start)
    ;; The server knows no such method: its error answer is the one awaited.
    (jsonrpc-async-request (eglot-current-server) :rcl/benchPing nil
                           :success-fn done :error-fn done :timeout nil)
    (editor-bench-wait-for (lambda () answered))))

(defun editor-bench-run ()
  "Open the file and type the keys, reporting each figure."
  (let ((start (current-time))
        (keys (string-to-number (getenv "BENCH_KEYS"))))
    (switch-to-buffer (find-file-noselect (getenv "BENCH_FILE")))
    (apply #'eglot--connect (eglot--guess-contact))
    ;; As flymake-mode does when eglot turns it on: the backend's report
    ;; function is set, and the first diagnostics go to it as they come.
    (flymake-start)
    (if (not (editor-bench-wait-for #'flymake-diagnostics))
        (editor-bench-report "timeout the first diagnostics")
      (editor-bench-report (format "open %.2f %d" (editor-bench-ms start)
                                   (length (flymake-diagnostics))))
      (catch 'stop
        (dotimes (i keys)
          (setq start (current-time))
          ;; A blank typed at the start of line 1, then taken back.
          (unless (editor-bench-key (if (= (% i 2) 0) "SPC" "C-d"))
            (editor-bench-report (format "timeout key %d" (1+ i)))
            (throw 'stop nil))
          (let ((took (editor-bench-ms start)))
            (unless (eq (eq (char-after (point-min)) ?\s) (= (% i 2) 0))
              (editor-bench-report
               (format "fault key %d left line 1 as %s" (1+ i)
                       (buffer-substring (point-min) (line-end-position))))
              (throw 'stop nil))
            (editor-bench-report (format "key %.2f %d" took
                                         (length (flymake-diagnostics))))))))))

(editor-bench-run)
(set-buffer-modified-p nil)
(kill-emacs 0)

;;; editor_bench.el ends here
